// path_entry add|remove all|user <folder>
// Adds `folder` to every user's or the current user's PATH, unless an entry
// already names it, or removes the last entry that names it, keeping every other
// entry and the value's type. The installer runs it from its own temporary
// folder, the uninstaller likewise, so that it is never on PATH itself.
// Exits with 0 when it changed PATH, 1 when there was nothing to change (the
// entry was already there, or not there), 2 when used wrongly, 3 when PATH
// cannot be read or written or would grow too long.
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "environment_key.h"
#include "path_entry.h"

namespace {

using namespace zodiac::installer;

enum Status : int { changed = 0, unchanged = 1, misused = 2, failed = 3 };

int fail(const char* what, const char* scope_name, LSTATUS status) {
  std::fprintf(stderr, "path_entry: cannot %s the PATH of %s (error %ld)\n", what, scope_name,
               static_cast<long>(status));
  return failed;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring_view action = argc == 4 ? argv[1] : L"";
  const std::wstring_view scope_name = argc == 4 ? argv[2] : L"";
  const std::wstring_view folder = argc == 4 ? argv[3] : L"";
  if ((action != L"add" && action != L"remove") ||
      (scope_name != L"all" && scope_name != L"user") || !is_plain_folder(folder)) {
    std::fputs("usage: path_entry add|remove all|user <folder without ; or \">\n", stderr);
    return misused;
  }
  const Scope scope = scope_name == L"all" ? Scope::all_users : Scope::current_user;
  const char* whose = scope == Scope::all_users ? "every user" : "the current user";

  PathValue value;
  if (const LSTATUS status = read_path(scope, value); status != ERROR_SUCCESS) {
    return fail("read", whose, status);
  }
  const std::optional<std::wstring> edited =
      action == L"add" ? with_entry(value.text, folder) : without_entry(value.text, folder);
  if (!edited) {
    std::printf("path_entry: the PATH of %s %s\n", whose,
                action == L"add" ? "already has the folder" : "does not have the folder");
    return unchanged;
  }
  if (edited->size() > longest_path) {
    std::fprintf(stderr, "path_entry: the PATH of %s would be longer than Windows allows\n", whose);
    return failed;
  }
  value.text = *edited;
  if (const LSTATUS status = write_path(scope, value); status != ERROR_SUCCESS) {
    return fail("write", whose, status);
  }
  announce_environment_change();
  std::printf("path_entry: %s the PATH of %s\n",
              action == L"add" ? "added the folder to" : "removed the folder from", whose);
  return changed;
}
