// Reads back what Windows shows of the built zodiac.exe: the version resource
// of Properties > Details, and the manifest that it runs under.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/windows_handles.h"
#include "zodiac_version.h"

namespace zodiac {
namespace {

// Maps each char to one wchar_t of the same value, without decoding, so it gives the right wide
// text only for ASCII.
std::wstring widened(const std::string& text) { return {text.begin(), text.end()}; }

// zodiac.exe, at the top of the build tree; its path is ASCII, as the build tree's.
std::wstring program_path() { return widened(test_support::beside_this_test("zodiac.exe", true)); }

// "1.0" as Windows keeps a version, "1.0.0.0".
std::string in_four_parts(std::string version) {
  while (std::count(version.begin(), version.end(), '.') < 3) version += ".0";
  return version;
}

std::string dotted(DWORD most, DWORD least) {
  return std::to_string(HIWORD(most)) + '.' + std::to_string(LOWORD(most)) + '.' +
         std::to_string(HIWORD(least)) + '.' + std::to_string(LOWORD(least));
}

TEST(ZodiacExeMetadata, VersionResourceCarriesTheProjectsVersionDescriptionAndCopyright) {
  const std::wstring path = program_path();
  DWORD ignored = 0;
  // A size of zero means the file has no version resource or cannot be read, so nothing below can
  // be queried.
  const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "zodiac.exe has no version resource";
  std::vector<char> info(size);
  ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

  void* found = nullptr;
  UINT length = 0;
  // The root query "\\" yields the fixed, language-neutral block.
  ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", &found, &length));
  ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(found);
  // The fixed block's signature; any other value means the block cannot be read as
  // VS_FIXEDFILEINFO.
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS), in_four_parts(ZODIAC_VERSION));
  EXPECT_EQ(dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS),
            in_four_parts(ZODIAC_VERSION));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  // The OR is zero only if both halves of the file date are zero.
  EXPECT_EQ(fixed->dwFileDateMS | fixed->dwFileDateLS, 0u) << "a date makes builds differ";

  // The texts are looked up by the language and code page the resource names.
  ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &found, &length));
  // The translation table is pairs of WORDs, language then code page; only the first pair is used.
  ASSERT_GE(length, 2 * sizeof(WORD));
  const auto* translation = static_cast<const WORD*>(found);
  // Language 0x0409 and code page 0x04b0, for example, give "\\StringFileInfo\\040904b0\\".
  wchar_t block[64];
  ::swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);

  struct Text {
    const wchar_t* name;
    std::wstring expected;
  };
  const std::vector<Text> texts = {
      {L"FileVersion", widened(ZODIAC_VERSION)},
      {L"ProductVersion", widened(ZODIAC_VERSION)},
      {L"FileDescription", widened(ZODIAC_DESCRIPTION)},
      {L"LegalCopyright", widened(ZODIAC_COPYRIGHT)},
      {L"ProductName", L"zodiac"},
      {L"OriginalFilename", L"zodiac.exe"},
  };
  for (const Text& text : texts) {
    const std::wstring query = block + std::wstring(text.name);
    // A missing text is recorded and the loop goes on, so every missing name is reported in one
    // run.
    if (!::VerQueryValueW(info.data(), query.c_str(), &found, &length)) {
      ADD_FAILURE() << "no " << testing::PrintToString(std::wstring(text.name));
      continue;
    }
    // The length counts the terminating null.
    const std::wstring value(static_cast<const wchar_t*>(found), length > 0 ? length - 1 : 0);
    EXPECT_EQ(value, text.expected) << testing::PrintToString(std::wstring(text.name));
  }
}

TEST(ZodiacExeMetadata, ManifestRunsItAsInvokerOnEveryWindowsFromVistaTo11) {
  const std::wstring path = program_path();
  // Loaded only as data and as an image resource, so none of the program's code runs and only its
  // resources are read.
  const HMODULE image = ::LoadLibraryExW(path.c_str(), nullptr,
                                         LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(image, nullptr);
  // Type 24 is RT_MANIFEST, and ID 1 is the manifest that CreateProcess applies to an executable.
  const HRSRC resource = ::FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(resource, nullptr) << "zodiac.exe has no manifest for CreateProcess";
  const auto* bytes = static_cast<const char*>(::LockResource(::LoadResource(image, resource)));
  // The bytes point into the loaded image, so they are copied out before FreeLibrary unmaps it.
  const std::string manifest(bytes, ::SizeofResource(image, resource));
  ::FreeLibrary(image);

  EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos);
  for (const char* windows : {
           "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Vista
           "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
           "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
           "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
           "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10 and 11
       }) {
    // The search is for this exact spelling, so the same element written with other spacing or
    // quoting would not be found.
    EXPECT_NE(manifest.find("<supportedOS Id=\"" + std::string(windows) + "\"/>"),
              std::string::npos)
        << windows;
  }
}

}  // namespace
}  // namespace zodiac
