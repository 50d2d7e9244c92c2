// path_entry add all|user <folder>
// path_entry remove all|user <folder> [created]
// path_entry save <file>
// path_entry restore <file> all|user|none <folder>
// add: adds `folder` to every user's or the current user's PATH, unless an entry
// already names it. remove: removes the last entry that names it, keeping every
// other entry, the value's type, and the value itself when it is left empty,
// unless `created` says that adding it had created the value. save: keeps both
// PATH values in `file`, as an earlier install's own uninstaller is about to run,
// which may edit them as it likes. restore: puts them back as `file` keeps them,
// without the last entry naming `folder` in the scope that the earlier install
// had put it on, wherever they now differ from that.
// The installer runs it from its own temporary folder, the uninstaller likewise,
// so that it is never on PATH itself. A value holding a null character, which
// ends it for Windows, is never edited.
// Exits with 0 when it changed PATH, 1 when there was nothing to change (the
// entry was already there, or not there), 2 when used wrongly, 3 when PATH
// cannot be read or written or would grow too long, 4 when adding created the
// value, 5 when the value holds a null character.
#include <windows.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "environment_key.h"
#include "path_entry.h"

namespace {

using namespace zodiac::installer;

enum Status : int {
  changed = 0,
  unchanged = 1,
  misused = 2,
  failed = 3,
  created_value = 4,
  null_inside = 5
};

constexpr std::array scopes = {Scope::all_users, Scope::current_user};

const char* whose(Scope scope) {
  return scope == Scope::all_users ? "every user" : "the current user";
}

int fail(const char* what, Scope scope, LSTATUS status) {
  std::fprintf(stderr, "path_entry: cannot %s the PATH of %s (error %ld)\n", what, whose(scope),
               static_cast<long>(status));
  return failed;
}

bool holds_null(const PathValue& value) { return value.text.find(L'\0') != std::wstring::npos; }

int refuse_null(Scope scope) {
  std::fprintf(stderr,
               "path_entry: the PATH of %s holds a null character, where Windows ends it; "
               "it is left as it is\n",
               whose(scope));
  return null_inside;
}

int write(Scope scope, const PathValue& value) {
  if (!fits_in_path(value.text)) {
    std::fprintf(stderr, "path_entry: the PATH of %s would be longer than Windows allows\n",
                 whose(scope));
    return failed;
  }
  if (const LSTATUS status = write_path(scope, value); status != ERROR_SUCCESS) {
    return fail("write", scope, status);
  }
  return changed;
}

int edit(bool add, Scope scope, std::wstring_view folder, bool created) {
  PathValue value;
  if (const LSTATUS status = read_path(scope, value); status != ERROR_SUCCESS) {
    return fail("read", scope, status);
  }
  if (holds_null(value)) return refuse_null(scope);
  const std::optional<std::wstring> edited =
      add ? with_entry(value.text, folder) : without_entry(value.text, folder);
  if (!edited) {
    std::printf("path_entry: the PATH of %s %s\n", whose(scope),
                add ? "already has the folder" : "does not have the folder");
    return unchanged;
  }
  const bool was_present = value.present;
  value.text = *edited;
  value.present = !(created && value.text.empty());
  if (const int status = write(scope, value); status != changed) return status;
  announce_environment_change();
  std::printf("path_entry: %s the PATH of %s\n",
              add ? "added the folder to" : "removed the folder from", whose(scope));
  return add && !was_present ? created_value : changed;
}

// The file holds, for every user's PATH and then the current user's, whether it
// is present, its type and its length in UTF-16 units, then its text.
int save(const wchar_t* file) {
  std::FILE* out = ::_wfopen(file, L"wb");
  if (out == nullptr) {
    std::fputs("path_entry: cannot create the file to keep PATH in\n", stderr);
    return failed;
  }
  int status = changed;
  for (const Scope scope : scopes) {
    PathValue value;
    if (const LSTATUS read = read_path(scope, value); read != ERROR_SUCCESS) {
      status = fail("read", scope, read);
      break;
    }
    const std::array<std::uint32_t, 3> header = {value.present ? 1U : 0U,
                                                 static_cast<std::uint32_t>(value.type),
                                                 static_cast<std::uint32_t>(value.text.size())};
    if (std::fwrite(header.data(), sizeof header[0], header.size(), out) != header.size() ||
        std::fwrite(value.text.data(), sizeof(wchar_t), value.text.size(), out) !=
            value.text.size()) {
      status = failed;
      break;
    }
  }
  if (std::fclose(out) != 0 || status == failed) {
    std::fputs("path_entry: cannot keep PATH in the file\n", stderr);
    return failed;
  }
  return status;
}

int restore(const wchar_t* file, std::optional<Scope> added_to, std::wstring_view folder) {
  std::FILE* in = ::_wfopen(file, L"rb");
  if (in == nullptr) {
    std::fputs("path_entry: cannot open the file PATH was kept in\n", stderr);
    return failed;
  }
  std::array<PathValue, scopes.size()> kept;
  bool whole = true;
  for (PathValue& value : kept) {
    std::array<std::uint32_t, 3> header{};
    whole = std::fread(header.data(), sizeof header[0], header.size(), in) == header.size() &&
            header[2] <= longest_path;
    if (!whole) break;
    value.present = header[0] != 0;
    value.type = header[1];
    value.text.resize(header[2]);
    whole =
        std::fread(value.text.data(), sizeof(wchar_t), value.text.size(), in) == value.text.size();
    if (!whole) break;
  }
  std::fclose(in);
  if (!whole) {
    std::fputs("path_entry: the file PATH was kept in is cut short\n", stderr);
    return failed;
  }

  int result = unchanged;
  for (std::size_t i = 0; i < scopes.size(); ++i) {
    const Scope scope = scopes[i];
    PathValue wanted = kept[i];
    if (scope == added_to && !holds_null(wanted)) {
      if (std::optional<std::wstring> without = without_entry(wanted.text, folder)) {
        wanted.text = *without;
      }
    }
    PathValue now;
    if (const LSTATUS status = read_path(scope, now); status != ERROR_SUCCESS) {
      return fail("read", scope, status);
    }
    // An uninstaller that deleted the value it had left empty deleted what its
    // installer had most likely created.
    if (now == wanted || (!now.present && wanted.text.empty())) continue;
    if (const int status = write(scope, wanted); status != changed) return status;
    std::printf("path_entry: put the PATH of %s back\n", whose(scope));
    result = changed;
  }
  if (result == changed) announce_environment_change();
  return result;
}

std::optional<Scope> scope_named(std::wstring_view name) {
  if (name == L"all") return Scope::all_users;
  if (name == L"user") return Scope::current_user;
  return std::nullopt;
}

int usage() {
  std::fputs(
      "usage: path_entry add all|user <folder>\n"
      "       path_entry remove all|user <folder> [created]\n"
      "       path_entry save <file>\n"
      "       path_entry restore <file> all|user|none <folder>\n"
      "(a folder without ; or \")\n",
      stderr);
  return misused;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring_view action = argc > 1 ? argv[1] : L"";
  if (action == L"save" && argc == 3) return save(argv[2]);
  if (action == L"restore" && argc == 5 && is_plain_folder(argv[4])) {
    const std::wstring_view scope_name = argv[3];
    const std::optional<Scope> scope = scope_named(scope_name);
    if (scope || scope_name == L"none") return restore(argv[2], scope, argv[4]);
    return usage();
  }
  const bool created = argc == 5 && std::wstring_view(argv[4]) == L"created";
  if ((action != L"add" && action != L"remove") || argc < 4 || argc > 5 ||
      (argc == 5 && (action != L"remove" || !created)) || !is_plain_folder(argv[3])) {
    return usage();
  }
  const std::optional<Scope> scope = scope_named(argv[2]);
  if (!scope) return usage();
  return edit(action == L"add", *scope, argv[3], created);
}
