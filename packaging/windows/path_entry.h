#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zodiac::installer {

// The most characters a PATH value may hold: Windows keeps an environment
// variable in at most 32,767 characters, its terminating null among them.
inline constexpr std::size_t longest_path = 32'766;

// Whether `path` fits in a PATH value as Windows keeps one, whole.
constexpr bool fits_in_path(std::wstring_view path) { return path.size() <= longest_path; }

// Whether `folder` can stand as one PATH entry as it is: not empty, and no ';'
// or '"' in it, which would split it or quote what follows.
bool is_plain_folder(std::wstring_view folder);

// Whether a PATH entry names `folder`: compared as Windows compares file names,
// regardless of case, of spaces, quotes and trailing backslashes around the
// entry, and of the %references% in it, expanded from this process's environment
// (as written where they expand to more than a PATH may hold). An entry that is
// nothing once those are dropped names no folder.
bool names_folder(std::wstring_view entry, std::wstring_view folder);

// `path` with `folder` appended as its last entry, in the way the value already
// separates its entries (after a final ';' it gets one too); nullopt if an entry
// already names the folder. Every other character of `path` stays as it is.
std::optional<std::wstring> with_entry(std::wstring_view path, std::wstring_view folder);

// `path` without the last entry that names `folder` and one ';' beside it, so that
// it undoes with_entry exactly; nullopt if no entry names the folder. Every other
// entry stays as it is, empty ones included.
std::optional<std::wstring> without_entry(std::wstring_view path, std::wstring_view folder);

}  // namespace zodiac::installer
