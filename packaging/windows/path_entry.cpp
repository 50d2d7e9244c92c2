#include "path_entry.h"

#include <windows.h>

#include <algorithm>

namespace zodiac::installer {
namespace {

// Where one entry of a PATH value lies: [begin, end).
struct Span {
  std::size_t begin;
  std::size_t end;
};

// `name` without the spaces and tabs around it, the quotes around what is left, and
// its trailing backslashes but a root's (the one of \ or C:\ stays: C: alone names
// drive C's current folder).
std::wstring_view without_quotes_and_trailing_backslashes(std::wstring_view name) {
  while (!name.empty() && (name.front() == L' ' || name.front() == L'\t')) name.remove_prefix(1);
  while (!name.empty() && (name.back() == L' ' || name.back() == L'\t')) name.remove_suffix(1);
  if (name.size() >= 2 && name.front() == L'"' && name.back() == L'"') {
    name = name.substr(1, name.size() - 2);
  }
  std::size_t end = name.size();
  while (end > 0 && name[end - 1] == L'\\') --end;
  if (end < name.size() && (end == 0 || name[end - 1] == L':')) ++end;
  return name.substr(0, end);
}

std::optional<Span> last_entry_naming(std::wstring_view path, std::wstring_view folder) {
  std::optional<Span> found;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = std::min(path.find(L';', begin), path.size());
    if (names_folder(path.substr(begin, end - begin), folder)) found = Span{begin, end};
    if (end == path.size()) return found;
    begin = end + 1;
  }
}

// `text` with its %references% expanded as Windows expands PATH for a new process;
// as it is if it has none, or if they expand to more than a PATH may hold.
std::wstring expanded(std::wstring_view text) {
  std::wstring source(text);
  if (source.find(L'%') == std::wstring::npos) return source;
  std::wstring result(longest_path + 1, L'\0');
  const DWORD length =
      ::ExpandEnvironmentStringsW(source.c_str(), result.data(), static_cast<DWORD>(result.size()));
  if (length == 0 || length > result.size()) return source;
  result.resize(length - 1);
  return result;
}

}  // namespace

bool is_plain_folder(std::wstring_view folder) {
  return !folder.empty() && folder.find_first_of(L";\"") == std::wstring_view::npos;
}

bool names_folder(std::wstring_view entry, std::wstring_view folder) {
  const std::wstring expanded_entry = expanded(entry);
  entry = without_quotes_and_trailing_backslashes(expanded_entry);
  folder = without_quotes_and_trailing_backslashes(folder);
  // An empty entry is skipped by Windows, and names no folder.
  if (entry.empty() || folder.empty()) return false;
  // File names are told apart as NTFS does: by each character's upper case, in no
  // locale's order. A PATH value is far shorter than INT_MAX characters.
  return ::CompareStringOrdinal(entry.data(), static_cast<int>(entry.size()), folder.data(),
                                static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL;
}

std::optional<std::wstring> with_entry(std::wstring_view path, std::wstring_view folder) {
  if (last_entry_naming(path, folder)) return std::nullopt;
  std::wstring added(path);
  if (path.empty()) {
    added += folder;
  } else if (path.back() == L';') {
    added.append(folder).push_back(L';');
  } else {
    added.append(L";").append(folder);
  }
  return added;
}

std::optional<std::wstring> without_entry(std::wstring_view path, std::wstring_view folder) {
  const std::optional<Span> entry = last_entry_naming(path, folder);
  if (!entry) return std::nullopt;
  std::wstring removed(path);
  if (entry->end < path.size()) {
    removed.erase(entry->begin, entry->end + 1 - entry->begin);
  } else if (entry->begin > 0) {
    removed.erase(entry->begin - 1, entry->end - entry->begin + 1);
  } else {
    removed.clear();
  }
  return removed;
}

}  // namespace zodiac::installer
