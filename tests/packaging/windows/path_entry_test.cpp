/*
 * Tests how PATH entries are matched to a folder and how that folder is added to or removed from a
 * PATH value, and checks the manifest of the built path_entry.exe. names_folder is tested alone;
 * with_entry and without_entry return std::nullopt when the value needs no change and are tested
 * case by case and as a round trip. Some tests set process environment variables first so that
 * %NAME% references in entries expand to known text. path_of_length builds long values, which are
 * checked against longest_path and fits_in_path.
 */
#include "path_entry.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zodiac::installer {
namespace {

// The folder each test adds, removes or looks for; it is 18 characters long, which the length
// tests subtract from longest_path.
const std::wstring folder = L"C:\\Apps\\zodiac\\bin";

// A system PATH as Windows and the usual tools leave it, with references,
// a trailing backslash and an empty entry.
const std::wstring typical =
    L"%SystemRoot%\\system32;%SystemRoot%;%SystemRoot%\\System32\\Wbem;"
    L"C:\\Program Files\\Git\\cmd;;C:\\Program Files\\nodejs\\;C:\\Python312\\Scripts";

// Distinct entries joined by ';', `length` characters in all.
std::wstring path_of_length(std::size_t length) {
  std::wstring path;
  // Stops adding numbered entries once the value is within 40 characters of `length`, which leaves
  // room for the last entry.
  for (int i = 0; path.size() + 40 < length; ++i) {
    path += L"C:\\Tools\\package-" + std::to_wstring(i) + L"\\bin;";
  }
  path += L"C:\\Tools\\last";
  // Pads the last entry with 'x' up to `length`; std::max keeps a longer value whole, so length 0
  // gives the 13 characters of C:\Tools\last.
  path.resize(std::max(path.size(), length), L'x');
  return path;
}

// One entry, and whether names_folder should report that it names `folder`.
struct NamesCase {
  std::wstring entry;
  bool names;
};

TEST(PathEntry, AnEntryNamesTheFolderWhateverItsCaseSpacesQuotesOrReferences) {
  ASSERT_TRUE(::SetEnvironmentVariableW(L"ZODIAC_TEST_DRIVE", L"C:"));
  // This value ends in a backslash and differs from the folder in case, so the expansion must be
  // joined and compared without caring about either.
  ASSERT_TRUE(::SetEnvironmentVariableW(L"ZODIAC_TEST_APPS", L"c:\\APPS\\"));
  // Quotes must pair up: an unclosed quote, or an entry holding only quotes, names nothing, and a
  // reference to an unset variable stays as written and does not match.
  const std::vector<NamesCase> cases = {
      {folder, true},
      {L"c:\\apps\\ZODIAC\\Bin", true},
      {folder + L"\\", true},
      {folder + L"\\\\", true},
      {L"\"" + folder + L"\"", true},
      {L"\"" + folder + L"\\\"", true},
      {L"  " + folder + L" ", true},
      {L"\t" + folder, true},
      {L" \"" + folder + L"\"\t", true},
      {L"%ZODIAC_TEST_DRIVE%\\apps\\zodiac\\BIN\\", true},
      {L"%zodiac_test_apps%zodiac\\bin", true},
      {L"%ZODIAC_TEST_UNSET%\\Apps\\zodiac\\bin", false},
      {L"%ZODIAC_TEST_DRIVE%\\Apps\\zodiac", false},
      {L"C:\\Apps\\zodiac\\bin2", false},
      {L"C:\\Apps\\zodiac", false},
      {L"C:\\Apps\\zodiac\\bin\\x", false},
      {L"\"" + folder, false},
      {L"", false},
      {L"\"", false},
      {L" \"\" ", false},
  };
  // Each failure prints the entry that caused it.
  for (const NamesCase& c : cases) {
    EXPECT_EQ(names_folder(c.entry, folder), c.names) << testing::PrintToString(c.entry);
  }
}

// References that expand to more than a PATH may hold leave the entry as written,
// never cut: here the cut expansion would be the folder and backslashes.
TEST(PathEntry, AnEntryWhoseReferencesExpandTooFarIsComparedAsWritten) {
  const std::size_t first = 16'000;
  // `longest` expands to 18 + 16,000 + second characters, which is exactly longest_path; one more
  // backslash passes that by one and one more reference by 16,000, so both are compared as written
  // and name nothing.
  const std::size_t second = longest_path - folder.size() - first;
  ASSERT_TRUE(::SetEnvironmentVariableW(L"ZODIAC_TEST_FIRST", std::wstring(first, L'\\').c_str()));
  ASSERT_TRUE(
      ::SetEnvironmentVariableW(L"ZODIAC_TEST_SECOND", std::wstring(second, L'\\').c_str()));
  const std::wstring longest = folder + L"%ZODIAC_TEST_FIRST%%ZODIAC_TEST_SECOND%";
  EXPECT_TRUE(names_folder(longest, folder));
  EXPECT_FALSE(names_folder(longest + L"\\", folder));
  EXPECT_FALSE(names_folder(longest + L"%ZODIAC_TEST_FIRST%", folder));
}

// The backslash of a root is part of its name: C: is drive C's current folder.
TEST(PathEntry, ARootKeepsItsBackslash) {
  // Extra trailing backslashes and quotes are dropped on both sides, but never a root's own
  // backslash, so a quoted backslash names a doubled one.
  const std::vector<std::pair<std::wstring, std::wstring>> naming = {
      {L"C:\\", L"c:\\"}, {L"C:\\\\", L"C:\\"}, {L"\\", L"\\"}, {L"\"\\\"", L"\\\\"}};
  for (const auto& [entry, root] : naming) {
    EXPECT_TRUE(names_folder(entry, root)) << testing::PrintToString(entry);
  }
  // A drive letter alone and a drive root don't name each other, and an empty or quotes-only entry
  // doesn't name the root.
  const std::vector<std::pair<std::wstring, std::wstring>> not_naming = {
      {L"C:", L"C:\\"}, {L"C:\\", L"C:"}, {L"", L"\\"}, {L"\"", L"\\"}, {L"\"\"", L"\\"}};
  for (const auto& [entry, root] : not_naming) {
    EXPECT_FALSE(names_folder(entry, root)) << testing::PrintToString(entry);
  }
}

TEST(PathEntry, AnEntryNamedByReferencesCountsWhenAddingAndRemoving) {
  ASSERT_TRUE(::SetEnvironmentVariableW(L"ZODIAC_TEST_DRIVE", L"C:"));
  // The middle entry has spaces, a reference and a trailing backslash, yet counts: adding leaves
  // the value alone and removing drops it with one separator.
  const std::wstring path = L"C:\\a; %ZODIAC_TEST_DRIVE%\\Apps\\zodiac\\bin\\ ;C:\\b";
  EXPECT_EQ(with_entry(path, folder), std::nullopt);
  EXPECT_EQ(without_entry(path, folder), L"C:\\a;C:\\b");
}

TEST(PathEntry, CaseIsIgnoredBeyondAscii) {
  // Upper and lower case of accented Latin and of Cyrillic letters match, but an accented letter
  // does not match its plain one.
  EXPECT_TRUE(
      names_folder(L"C:\\Programme\\\u00C4rger\\\u0416", L"c:\\programme\\\u00E4rger\\\u0436"));
  EXPECT_FALSE(names_folder(L"C:\\\u00C4", L"C:\\A"));
}

TEST(PathEntry, OnlyAFolderWithoutSeparatorsOrQuotesIsAnEntry) {
  // Spaces and parentheses are allowed; an empty value, a ';' that would split it into two
  // entries, and quotes are not.
  EXPECT_TRUE(is_plain_folder(folder));
  EXPECT_TRUE(is_plain_folder(L"C:\\Program Files (x86)\\zodiac 1.0\\bin"));
  EXPECT_FALSE(is_plain_folder(L""));
  EXPECT_FALSE(is_plain_folder(L"C:\\a;b\\bin"));
  EXPECT_FALSE(is_plain_folder(L"\"C:\\Apps\\zodiac\\bin\""));
}

struct EditCase {
  std::wstring before;
  std::wstring after;
};

TEST(PathEntry, AddingAppendsTheFolderAsTheValueSeparatesItsEntries) {
  // Adding keeps how the value ends: after a trailing ';' it adds the folder and another ';',
  // otherwise ';' and the folder, and an empty value gets the folder alone.
  const std::vector<EditCase> cases = {
      {L"", folder},
      {L"C:\\a", L"C:\\a;" + folder},
      {L"C:\\a;", L"C:\\a;" + folder + L";"},
      {L";", L";" + folder + L";"},
      {L"C:\\a;;C:\\b", L"C:\\a;;C:\\b;" + folder},
      {typical, typical + L";" + folder},
  };
  for (const EditCase& c : cases) {
    EXPECT_EQ(with_entry(c.before, folder), c.after) << testing::PrintToString(c.before);
  }
}

TEST(PathEntry, AddingAFolderThatAnEntryNamesChangesNothing) {
  const std::vector<std::wstring> paths = {folder, L"C:\\a;C:\\APPS\\Zodiac\\BIN\\;C:\\b",
                                           L"\"" + folder + L"\";C:\\a",
                                           typical + L";" + folder + L";"};
  for (const std::wstring& path : paths) {
    EXPECT_EQ(with_entry(path, folder), std::nullopt) << testing::PrintToString(path);
  }
}

TEST(PathEntry, RemovingTakesTheLastEntryNamingTheFolderAndOneSeparator) {
  // Only the last matching entry goes, with the separator before it, or after it when it comes
  // first; empty entries stay, so C:\a;;folder;;C:\b loses one of its four separators.
  const std::vector<EditCase> cases = {
      {folder, L""},
      {L"C:\\a;" + folder, L"C:\\a"},
      {L"C:\\a;" + folder + L";", L"C:\\a;"},
      {folder + L";C:\\a", L"C:\\a"},
      {L"C:\\a;" + folder + L";C:\\b", L"C:\\a;C:\\b"},
      {L"C:\\a;c:\\apps\\ZODIAC\\bin\\;C:\\b", L"C:\\a;C:\\b"},
      {L"C:\\a;;" + folder + L";;C:\\b", L"C:\\a;;;C:\\b"},
      {folder + L";C:\\a;" + folder, folder + L";C:\\a"},
      {L";" + folder, L""},
      {typical + L";" + folder, typical},
  };
  for (const EditCase& c : cases) {
    EXPECT_EQ(without_entry(c.before, folder), c.after) << testing::PrintToString(c.before);
  }
}

TEST(PathEntry, RemovingAFolderThatNoEntryNamesChangesNothing) {
  // Near misses such as bin2, the parent folder and a subfolder are left alone.
  const std::vector<std::wstring> paths = {
      L"", L";;", typical, L"C:\\Apps\\zodiac\\bin2;C:\\Apps\\zodiac;" + folder + L"\\x"};
  for (const std::wstring& path : paths) {
    EXPECT_EQ(without_entry(path, folder), std::nullopt) << testing::PrintToString(path);
  }
}

// Whatever the value held, removing what adding put there gives it back exactly,
// and adding twice adds once.
TEST(PathEntry, RemovingUndoesAddingAndAddingTwiceAddsOnce) {
  const std::vector<std::wstring> paths = {L"",       L";",    L";;",          L"C:\\a",
                                           L"C:\\a;", typical, typical + L";", path_of_length(100)};
  for (const std::wstring& path : paths) {
    const std::optional<std::wstring> added = with_entry(path, folder);
    ASSERT_TRUE(added) << testing::PrintToString(path);
    EXPECT_EQ(with_entry(*added, folder), std::nullopt) << testing::PrintToString(path);
    EXPECT_EQ(without_entry(*added, folder), path) << testing::PrintToString(path);
  }
}

// Far past the 1,024 characters that an installer's string holds, up to what
// Windows allows, every entry is kept; a value that reaches that length fits, one
// that passes it does not.
TEST(PathEntry, ValuesOfAnyLengthKeepEveryEntry) {
  // The second length leaves room for exactly ';' and the 18-character folder, so the added value
  // is longest_path long: it fits, but one more backslash does not.
  for (const std::size_t length : {std::size_t{1'600}, longest_path - folder.size() - 1}) {
    const std::wstring path = path_of_length(length);
    ASSERT_EQ(path.size(), length);
    const std::optional<std::wstring> added = with_entry(path, folder);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->substr(0, length), path);
    EXPECT_EQ(added->substr(length), L";" + folder);
    EXPECT_TRUE(fits_in_path(*added));
    EXPECT_EQ(fits_in_path(*added + L"\\"), added->size() < longest_path);
    EXPECT_EQ(without_entry(*added, folder), path);

    // The entry amid the others, with a trailing backslash.
    const std::size_t split = path.find(L';', length / 2);
    std::wstring middle = path;
    middle.insert(split, L";" + folder + L"\\");
    EXPECT_EQ(with_entry(middle, folder), std::nullopt);
    EXPECT_EQ(without_entry(middle, folder), path);
  }
}

// path_entry.exe runs as whoever runs the installer, under a manifest: without
// one, Windows may take a program the installer starts for a setup program.
TEST(PathEntryExe, RunsAsInvokerUnderAManifest) {
  wchar_t own[MAX_PATH];
  // GetModuleFileNameW returns how many characters it wrote, which sets the string's length.
  std::wstring path(own, ::GetModuleFileNameW(nullptr, own, MAX_PATH));
  path.resize(path.find_last_of(L"\\/"));  // the build tree's tests\ folder
  path.resize(path.find_last_of(L"\\/"));
  path += L"\\packaging\\windows\\path_entry.exe";
  // Loading it as data and as an image resource lets its resources be read without running the
  // program.
  const HMODULE image = ::LoadLibraryExW(path.c_str(), nullptr,
                                         LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(image, nullptr) << testing::PrintToString(path);
  // Resource type 24 is RT_MANIFEST, and ID 1 is the manifest that CreateProcess reads for an
  // executable.
  const HRSRC resource = ::FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(resource, nullptr) << "path_entry.exe has no manifest for CreateProcess";
  const auto* bytes = static_cast<const char*>(::LockResource(::LoadResource(image, resource)));
  // The bytes are copied before FreeLibrary, because they live in the loaded image.
  const std::string manifest(bytes, ::SizeofResource(image, resource));
  ::FreeLibrary(image);
  EXPECT_NE(manifest.find("name=\"zodiac.path_entry\""), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos)
      << manifest;
}

}  // namespace
}  // namespace zodiac::installer
