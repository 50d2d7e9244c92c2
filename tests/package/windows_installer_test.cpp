// The Windows installer, installed and uninstalled under Wine as users and their
// scripts do: one table of scenarios, each a row of steps. Each row starts from
// PATH values of its own and nothing of zodiac; after every step it compares
// the files of drive C: (but Windows itself and the temporary folders), the
// registry (HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE\Software and every user's
// environment, but Wine's own keys and the file types and classes: unread_keys) and
// the exit status with what they must be: byte for
// byte what they were, for a refusal; that plus the install and its PATH entry
// alone, for an install; what the row started from, for an uninstall.
// The installers come from the environment (ZODIAC_INSTALLER, and
// ZODIAC_EARLIER_INSTALLER, commit 21ea836's, whose rows skip without it), as
// do the answers a run of the installed program gets and the output it must
// give (ZODIAC_ANSWERS, ZODIAC_EXPECTED), each a path of this machine or of
// the one running Wine. tests/CMakeLists.txt runs shares of the table at once,
// each in a Wine prefix of its own.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/windows_handles.h"

namespace {

using zodiac::test_support::Handle;

std::string narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size,
                        nullptr, nullptr);
  return result;
}

std::wstring widen(const std::string& text) {
  if (text.empty()) return {};
  const int size =
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                        size);
  return result;
}

// A path from the environment, where a Unix one stands for drive Z:.
std::wstring path_from_environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return {};
  std::wstring path = widen(value);
  if (path.front() == L'/') path = L"Z:" + path;
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

std::wstring environment_variable(const wchar_t* name) {
  wchar_t value[MAX_PATH];
  const DWORD length = ::GetEnvironmentVariableW(name, value, MAX_PATH);
  return {value, length < MAX_PATH ? length : 0};
}

// ---------------------------------------------------------------------------
// The registry

constexpr wchar_t environment_of_all[] =
    L"System\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr wchar_t environment_of_user[] = L"Environment";
constexpr wchar_t uninstall_parent[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr wchar_t uninstall_key[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\zodiac";
constexpr wchar_t vendor_key[] = L"Software\\The zodiac developers";

class Key {
 public:
  Key(HKEY root, const std::wstring& path, REGSAM access = KEY_READ) {
    if (::RegOpenKeyExW(root, path.c_str(), 0, access, &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  ~Key() {
    if (key_ != nullptr) ::RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY get() const { return key_; }
  explicit operator bool() const { return key_ != nullptr; }

 private:
  HKEY key_ = nullptr;
};

// The keys a snapshot leaves out, each whole: Wine's own, which it writes by
// itself at any moment, and keys no install of zodiac has any business in.
constexpr const wchar_t* unread_keys[] = {
    // Wine's settings: user32 keeps "Temporary System Parameters" there, written
    // whenever a program or the desktop sets a system parameter, which under load
    // can fall in the middle of a step.
    L"HKCU\\Software\\Wine",
    // Rewritten by Wine as every program starts, from this machine's network, in
    // both registry views.
    L"HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards",
    L"HKLM\\Software\\Wow6432Node\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards",
    // File types and COM classes: most of the registry, and reading them would
    // take most of a row.
    L"HKCU\\Software\\Classes",
    L"HKLM\\Software\\Classes",
    L"HKLM\\Software\\Wow6432Node\\Classes",
};

bool is_unread(const std::wstring& shown) {
  return std::any_of(std::begin(unread_keys), std::end(unread_keys),
                     [&](const wchar_t* key) { return _wcsicmp(shown.c_str(), key) == 0; });
}

// Every key under a root, by name, with its values as "name=type:bytes" lines:
// what a comparison shows, byte for byte.
using RegistryTree = std::map<std::wstring, std::wstring>;

void read_tree(HKEY root, const std::wstring& path, const std::wstring& shown_as,
               RegistryTree& tree) {
  const Key key(root, path);
  if (!key) return;
  // Sized first, then read once each: every call is a round trip to Wine's server.
  DWORD key_count = 0;
  DWORD longest_key = 0;
  DWORD value_count = 0;
  DWORD longest_name = 0;
  DWORD longest_value = 0;
  ::RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &key_count, &longest_key, nullptr,
                     &value_count, &longest_name, &longest_value, nullptr, nullptr);
  std::wstring values;
  std::vector<wchar_t> name(longest_name + 2);
  std::vector<BYTE> data(longest_value + 2);
  for (DWORD index = 0; index < value_count; ++index) {
    DWORD name_length = static_cast<DWORD>(name.size());
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(data.size());
    if (::RegEnumValueW(key.get(), index, name.data(), &name_length, nullptr, &type, data.data(),
                        &size) != ERROR_SUCCESS) {
      values += L"(unreadable)\n";
      continue;
    }
    values += std::wstring(name.data(), name_length) + L"=" + std::to_wstring(type) + L":";
    for (DWORD at = 0; at < size; ++at) {
      wchar_t hex[4];
      std::swprintf(hex, 4, L"%02x", data[at]);
      values += hex;
    }
    values += L"\n";
  }
  tree[shown_as] = values;
  std::vector<std::wstring> children;
  std::vector<wchar_t> child_name(longest_key + 2);
  for (DWORD index = 0; index < key_count; ++index) {
    DWORD length = static_cast<DWORD>(child_name.size());
    if (::RegEnumKeyExW(key.get(), index, child_name.data(), &length, nullptr, nullptr, nullptr,
                        nullptr) == ERROR_SUCCESS) {
      children.emplace_back(child_name.data(), length);
    }
  }
  for (const auto& child : children) {
    std::wstring child_path = path;
    if (!child_path.empty()) child_path += L'\\';
    child_path += child;
    std::wstring child_shown = shown_as;
    child_shown += L'\\';
    child_shown += child;
    if (is_unread(child_shown)) continue;
    read_tree(root, child_path, child_shown, tree);
  }
}

// One PATH value as it stands: its type and every character, nulls included;
// nullopt where there is none.
struct PathValue {
  DWORD type = REG_EXPAND_SZ;
  std::wstring text;
  bool operator==(const PathValue&) const = default;
};

HKEY root_of(bool all_users) { return all_users ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }
const wchar_t* environment_key(bool all_users) {
  return all_users ? environment_of_all : environment_of_user;
}

std::optional<PathValue> read_path(bool all_users) {
  const Key key(root_of(all_users), environment_key(all_users));
  DWORD type = 0;
  DWORD size = 0;
  if (!key ||
      ::RegQueryValueExW(key.get(), L"PATH", nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  ::RegQueryValueExW(key.get(), L"PATH", nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                     &size);
  text.resize(size / sizeof(wchar_t));
  if (!text.empty() && text.back() == L'\0') text.pop_back();
  return PathValue{type, text};
}

void write_path(bool all_users, const std::optional<PathValue>& value) {
  const Key key(root_of(all_users), environment_key(all_users), KEY_SET_VALUE);
  ASSERT_TRUE(key) << "cannot open the environment's key";
  if (!value) {
    ::RegDeleteValueW(key.get(), L"PATH");
    return;
  }
  const std::wstring with_null = value->text + L'\0';
  ASSERT_EQ(::RegSetValueExW(key.get(), L"PATH", 0, value->type,
                             reinterpret_cast<const BYTE*>(with_null.data()),
                             static_cast<DWORD>(with_null.size() * sizeof(wchar_t))),
            ERROR_SUCCESS);
}

std::wstring read_string(HKEY root, const std::wstring& key_path, const wchar_t* name) {
  const Key key(root, key_path);
  wchar_t value[4096];
  DWORD size = sizeof(value);
  DWORD type = 0;
  if (!key || ::RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(value),
                                 &size) != ERROR_SUCCESS) {
    return {};
  }
  return {value, wcsnlen(value, size / sizeof(wchar_t))};
}

// ---------------------------------------------------------------------------
// The files

// Every file and folder on drive C: but Windows and the temporary folders,
// where uninstallers leave their running copies, with each file's size and time
// of its last write, which any write changes: reading every file at every step
// would take most of a row.
using DriveContents = std::map<std::wstring, std::pair<std::uint64_t, std::uint64_t>>;

void read_folder(const std::wstring& folder, const std::wstring& shown_as,
                 DriveContents& contents) {
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring shown = shown_as.empty() ? name : shown_as + L"\\" + name;
    if (_wcsicmp(shown.c_str(), L"windows") == 0 || _wcsicmp(name.c_str(), L"Temp") == 0) {
      continue;
    }
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      contents[shown + L"\\"] = {};
      read_folder(folder + L"\\" + name, shown, contents);
    } else {
      contents[shown] = {std::uint64_t{found.nFileSizeHigh} << 32 | found.nFileSizeLow,
                         std::uint64_t{found.ftLastWriteTime.dwHighDateTime} << 32 |
                             found.ftLastWriteTime.dwLowDateTime};
    }
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

// ---------------------------------------------------------------------------
// What a step sees

struct Snapshot {
  RegistryTree registry;
  DriveContents drive;
};

Snapshot take_snapshot() {
  Snapshot snapshot;
  // The files meanwhile: each read of the registry waits on Wine's server.
  std::thread files([&snapshot] { read_folder(L"C:", L"", snapshot.drive); });
  read_tree(HKEY_CURRENT_USER, L"", L"HKCU", snapshot.registry);
  read_tree(HKEY_LOCAL_MACHINE, L"Software", L"HKLM\\Software", snapshot.registry);
  read_tree(HKEY_LOCAL_MACHINE, environment_of_all, std::wstring(L"HKLM\\") + environment_of_all,
            snapshot.registry);
  files.join();
  return snapshot;
}

// Where two snapshots differ, at most a few lines of it.
template <typename Map>
std::string differences(const Map& expected, const Map& actual, const char* what) {
  std::string shown;
  int count = 0;
  auto note = [&](const std::wstring& key, const char* how) {
    if (++count <= 8) shown += std::string("  ") + what + " " + how + ": " + narrow(key) + "\n";
  };
  for (const auto& [key, value] : expected) {
    const auto found = actual.find(key);
    if (found == actual.end()) {
      note(key, "gone");
    } else if (found->second != value) {
      note(key, "changed");
    }
  }
  for (const auto& [key, value] : actual) {
    if (expected.find(key) == expected.end()) note(key, "added");
  }
  if (count > 8) shown += "  and " + std::to_string(count - 8) + " more\n";
  return shown;
}

std::string differences(const Snapshot& expected, const Snapshot& actual) {
  return differences(expected.drive, actual.drive, "file") +
         differences(expected.registry, actual.registry, "key");
}

// ---------------------------------------------------------------------------
// Runs

struct Started {
  Handle process;
  Handle thread;
};

Started start(const std::wstring& command_line, const wchar_t* environment = nullptr,
              HANDLE input = nullptr, HANDLE output = nullptr) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  const bool redirected = input != nullptr;
  if (redirected) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = output;
  }
  PROCESS_INFORMATION information{};
  std::wstring line = command_line;
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, redirected ? TRUE : FALSE,
                        CREATE_UNICODE_ENVIRONMENT, const_cast<wchar_t*>(environment), nullptr,
                        &startup, &information)) {
    ADD_FAILURE() << "cannot start " << narrow(command_line) << ": error " << ::GetLastError();
    return {Handle(), Handle()};
  }
  return {Handle(information.hProcess), Handle(information.hThread)};
}

// Its exit status, or -1 (with a failure) where it did not end in two minutes.
long finish(const Started& run) {
  if (run.process.get() == INVALID_HANDLE_VALUE) return -1;
  if (::WaitForSingleObject(run.process.get(), 120'000) != WAIT_OBJECT_0) {
    ::TerminateProcess(run.process.get(), 99);
    ADD_FAILURE() << "a run did not end within two minutes";
    return -1;
  }
  DWORD status = 0;
  ::GetExitCodeProcess(run.process.get(), &status);
  return static_cast<long>(status);
}

long run(const std::wstring& command_line) { return finish(start(command_line)); }

// ---------------------------------------------------------------------------
// The table

enum class Scope { none, user, all };
enum class Hive { user, machine };

// What an install must leave: zodiac in `folder`, on the PATH of `path`, in the
// list of programs of `hive`.
struct Installed {
  std::wstring folder;
  Scope path;
  Hive hive;
};

enum class Action {
  install,          // the installer with `arguments`
  install_earlier,  // commit 21ea836's installer with `arguments`, unchecked
  install_twice,    // two installers at once, with `arguments` and `other`
  uninstall,        // the install's QuietUninstallString, or Uninstall.exe /S
  start_program,    // the installed zodiac.exe, waiting for its answers
  stop_program,     // the end of its input
  delete_folder,    // `arguments`, deleted by hand
  grow_user_path,   // `arguments` added to the current user's PATH
};

enum class Outcome {
  installed,  // `installed`, and exit status `status`
  refused,    // a non-zero exit status, and all byte for byte as before
  as_before,  // exit status `status`; nothing checked beyond it
};

struct Step {
  Action action;
  std::wstring arguments;
  Outcome outcome = Outcome::as_before;
  Installed installed{};
  long status = 0;
  std::wstring other{};
};

Step install(std::wstring arguments, Installed installed, long status = 0) {
  return {Action::install, std::move(arguments), Outcome::installed, std::move(installed), status};
}
Step refused(std::wstring arguments) {
  return {Action::install, std::move(arguments), Outcome::refused};
}
Step earlier(std::wstring arguments) { return {Action::install_earlier, std::move(arguments)}; }
Step uninstall() { return {Action::uninstall, L"", Outcome::installed}; }
Step uninstall_refused() { return {Action::uninstall, L"", Outcome::refused}; }
Step start_program() { return {Action::start_program, L""}; }
Step stop_program() { return {Action::stop_program, L""}; }
Step delete_folder(std::wstring folder) { return {Action::delete_folder, std::move(folder)}; }
Step grow_user_path(std::wstring entries) { return {Action::grow_user_path, std::move(entries)}; }
Step install_twice(std::wstring first, std::wstring second) {
  return {Action::install_twice, std::move(first), Outcome::installed, {}, 0, std::move(second)};
}

struct Row {
  const char* name;
  std::optional<PathValue> user_path;
  // nullopt: Wine's own system PATH.
  std::optional<PathValue> system_path;
  std::vector<Step> steps;
  bool over_earlier = false;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

const PathValue wine_system_path{
    REG_EXPAND_SZ,
    L"%SystemRoot%\\system32;%SystemRoot%;%SystemRoot%\\system32\\wbem;"
    L"%SystemRoot%\\system32\\WindowsPowershell\\v1.0"};

// A user's PATH of 1,600 characters, with references and a final ';'.
PathValue long_user_path() {
  std::wstring text =
      L"%USERPROFILE%\\.cargo\\bin;%USERPROFILE%\\AppData\\Local\\Microsoft\\WindowsApps;";
  for (int tool = 1; text.size() < 1560; ++tool) {
    text += L"%USERPROFILE%\\Tools\\tool-" + std::to_wstring(tool) + L"\\bin;";
  }
  text += L"C:\\Work\\" + std::wstring(1600 - text.size() - 9, L'x') + L";";
  return {REG_EXPAND_SZ, text};
}

// A system PATH past NSIS's 1,024-character strings, Wine's own entries first.
PathValue long_system_path() {
  std::wstring text = wine_system_path.text;
  for (const wchar_t* entry :
       {L"C:\\Program Files\\Git\\cmd",
        L"C:\\Program Files\\nodejs",
        L"C:\\Program Files\\dotnet",
        L"C:\\ProgramData\\chocolatey\\bin",
        L"C:\\Program Files\\CMake\\bin",
        L"C:\\Program Files\\Docker\\Docker\\resources\\bin",
        L"C:\\Program Files\\PowerShell\\7",
        L"C:\\Program Files (x86)\\NVIDIA Corporation\\PhysX\\Common",
        L"C:\\Program Files\\Microsoft SQL Server\\150\\Tools\\Binn",
        L"C:\\Program Files\\Microsoft SQL Server\\Client SDK\\ODBC\\170\\Tools\\Binn",
        L"C:\\Program Files (x86)\\Windows Kits\\10\\Windows Performance Toolkit",
        L"C:\\Program Files\\Amazon\\AWSCLIV2",
        L"C:\\Program Files\\Java\\jdk-21\\bin",
        L"C:\\Program Files\\Go\\bin",
        L"C:\\Program Files\\Python312\\Scripts",
        L"C:\\Program Files\\Python312",
        L"C:\\Program Files\\LLVM\\bin",
        L"C:\\msys64\\usr\\bin",
        L"C:\\Program Files\\Microsoft VS Code\\bin",
        L"C:\\Program Files\\GitHub CLI",
        L"C:\\Program Files\\PostgreSQL\\16\\bin",
        L"C:\\Program Files\\Graphviz\\bin",
        L"C:\\Program Files\\Pandoc",
        L"C:\\Program Files\\Inkscape\\bin",
        L"C:\\Program Files\\Oracle\\VirtualBox",
        L"C:\\Program Files\\Vagrant\\bin"}) {
    text += L";" + std::wstring(entry);
  }
  return {REG_EXPAND_SZ, text};
}

const PathValue short_user{REG_SZ, L"C:\\Users\\Public\\bin;"};
const PathValue short_expand{REG_EXPAND_SZ, L"%USERPROFILE%\\.cargo\\bin"};

std::wstring local_programs() {
  return L"C:\\users\\" + environment_variable(L"USERNAME") + L"\\AppData\\Local\\Programs\\zodiac";
}

// A folder of `length` characters under C:\Apps.
std::wstring folder_of_length(std::size_t length) {
  std::wstring folder = L"C:\\Apps\\";
  while (folder.size() < length) {
    folder += std::wstring(std::min<std::size_t>(40, length - folder.size()), L'n');
    if (folder.size() < length - 1) folder += L"\\";
  }
  return folder;
}

const Installed apps_user{L"C:\\Apps\\zodiac", Scope::user, Hive::user};

std::vector<Row> rows() {
  const std::wstring apps = L"C:\\Apps\\zodiac";
  return {
      {"LongUserPath",
       long_user_path(),
       std::nullopt,
       {install(L"/S /PATH=USER /D=C:\\Apps\\zodiac", apps_user), uninstall()}},
      {"LongSystemPath",
       std::nullopt,
       long_system_path(),
       {install(L"/S /path=all /D=C:\\Apps\\zodiac", {apps, Scope::all, Hive::machine}),
        uninstall()}},
      {"InstalledTwice",
       short_user,
       std::nullopt,
       {install(L"/S /PATH=USER /D=C:\\Apps\\zodiac", apps_user), install(L"/S", apps_user),
        uninstall()}},
      {"CurrentUserThenEveryUser",
       std::nullopt,
       std::nullopt,
       {install(L"/S /PATH=USER /D=C:\\Apps\\zodiac", apps_user),
        install(L"/S /PATH=ALL /D=C:\\Apps\\zodiac", {apps, Scope::all, Hive::machine}),
        uninstall()}},
      {"ASecondFolder",
       std::nullopt,
       std::nullopt,
       {install(L"/S /PATH=ALL", {L"C:\\Program Files\\zodiac", Scope::all, Hive::machine}),
        install(L"/S /PATH=ALL /D=C:\\Apps\\zodiac", {apps, Scope::all, Hive::machine}),
        uninstall()}},
      {"AFolderDeletedByHand",
       std::nullopt,
       std::nullopt,
       {install(L"/S /PATH=USER /D=C:\\Apps\\zodiac", apps_user), delete_folder(L"C:\\Apps"),
        install(L"/S /PATH=USER /D=C:\\Tools\\zodiac",
                {L"C:\\Tools\\zodiac", Scope::user, Hive::user}),
        uninstall()}},
      {"AQuotedFolder",
       short_user,
       std::nullopt,
       {install(L"/S /PATH=USER \"/D=C:\\Apps\\xy\"", {L"C:\\Apps\\xy", Scope::user, Hive::user}),
        uninstall()}},
      {"AlreadyOnPath",
       PathValue{REG_EXPAND_SZ, L"C:\\Users\\Public\\bin;c:\\apps\\ZODIAC\\bin\\"},
       std::nullopt,
       {install(L"/S /PATH=USER /D=C:\\Apps\\zodiac", {apps, Scope::none, Hive::user}),
        uninstall()}},
      {"AlreadyOnPathInAnotherSpelling",
       std::nullopt,
       PathValue{REG_EXPAND_SZ,
                 wine_system_path.text + L"; %SystemDrive%\\apps\\ZODIAC\\bin\\ ;C:\\Tools"},
       {install(L"/S /PATH=ALL /D=C:\\Apps\\zodiac", {apps, Scope::none, Hive::machine}),
        uninstall()}},
      {"CurrentUserThenEveryUserByDefault",
       std::nullopt,
       std::nullopt,
       {refused(L"/S /CurrentUser /PATH=ALL"),
        install(L"/S /PATH=USER", {local_programs(), Scope::user, Hive::user}),
        install(L"/S", {local_programs(), Scope::user, Hive::user}),
        install(L"/S /AllUsers", {L"C:\\Program Files\\zodiac", Scope::none, Hive::machine}),
        refused(L"/S /currentuser /PATH=ALL"), uninstall()}},
      {"FoldersAsUsersWriteThem",
       short_user,
       std::nullopt,
       {install(L"/S /PATH=USER /D=\"C:\\Program Files\\my tools\\zodiac\"",
                {L"C:\\Program Files\\my tools\\zodiac", Scope::user, Hive::user}),
        install(L"/S /d=C:/Apps/zodiac/", apps_user),
        install(L"/D=C:\\Program Files\\zo diac /S",
                {L"C:\\Program Files\\zo diac", Scope::user, Hive::user}),
        refused(L"/S /D="), refused(L"/S /D=Apps\\zodiac"),
        refused(L"/S \"/D=C:\\Apps\\zodiac. \""), uninstall()}},
      {"InUse",
       short_user,
       std::nullopt,
       {install(L"/S /PATH=USER /D=C:\\Apps\\zodiac", apps_user), start_program(),
        uninstall_refused(), refused(L"/S"), refused(L"/S /D=C:\\Tools\\zodiac"), stop_program(),
        uninstall()}},
      {"AnEmptyPath",
       PathValue{REG_EXPAND_SZ, L""},
       std::nullopt,
       {install(L"/S /PATH=USER /D=C:\\Apps\\zodiac", apps_user), uninstall()}},
      {"APathWithANullInside",
       PathValue{REG_EXPAND_SZ, std::wstring(L"C:\\Users\\Public\\bin\0C:\\Hidden\\bin", 33)},
       std::nullopt,
       {refused(L"/S /PATH=USER /D=C:\\Apps\\zodiac"),
        install(L"/S /PATH=NONE /D=C:\\Apps\\zodiac", {apps, Scope::none, Hive::user}),
        uninstall()}},
      // What users met before the installer checked everything first.
      {"AMissingDriveKeepsTheInstall",
       short_user,
       std::nullopt,
       {install(L"/S /PATH=USER /D=C:\\Apps\\zodiac", apps_user),
        refused(L"/S /PATH=USER /D=Q:\\Apps\\zodiac"), uninstall()}},
      {"ADeviceNameKeepsTheInstall",
       short_user,
       std::nullopt,
       {install(L"/S /PATH=USER /D=C:\\Apps\\zodiac", apps_user),
        refused(L"/S /PATH=USER /D=C:\\Tools\\CON"), refused(L"/S /D=C:\\Tools\\nul.txt\\zodiac"),
        refused(L"/S /D=C:\\Tools\\Com7"), refused(L"/S /D=C:\\Tools\\lpt1 .log"), uninstall()}},
      {"AFolderTooLongIsRefused",
       short_user,
       std::nullopt,
       {install(L"/S /PATH=USER /D=C:\\Apps\\zodiac", apps_user),
        refused(L"/S /PATH=USER /D=" + folder_of_length(1131)),
        refused(L"/S /PATH=USER /D=" + folder_of_length(244)), uninstall()}},
      {"TheLongestFolder",
       short_user,
       std::nullopt,
       {install(L"/S /PATH=USER /D=" + folder_of_length(243),
                {folder_of_length(243), Scope::user, Hive::user}),
        uninstall()}},
      {"ASemicolonIsRefused",
       short_user,
       std::nullopt,
       {install(L"/S /PATH=USER /D=C:\\Apps\\zodiac", apps_user),
        refused(L"/S /PATH=USER \"/D=C:\\Apps\\zo;diac\""), uninstall()}},
      {"TwoInstallersAtOnce",
       short_user,
       std::nullopt,
       {install_twice(L"/S /PATH=USER /D=C:\\Apps\\zodiac", L"/S /PATH=USER /D=C:\\Apps\\zodiac"),
        uninstall()}},
      {"TwoInstallersAtOnceInTwoFolders",
       short_user,
       std::nullopt,
       {install_twice(L"/S /PATH=USER /D=C:\\Apps\\zodiac", L"/S /PATH=USER /D=C:\\Tools\\zodiac"),
        uninstall()}},
      {"ForMeBesideForEveryUser",
       short_user,
       std::nullopt,
       {install(L"/S /AllUsers /PATH=ALL",
                {L"C:\\Program Files\\zodiac", Scope::all, Hive::machine}),
        refused(L"/S /CurrentUser /PATH=USER"), uninstall()}},
      // Commit 21ea836's installer, the last made with CPack's own script.
      {"OverTheEarlierInstallerAUserPathGrownLong",
       short_expand,
       std::nullopt,
       {earlier(L"/S /PATH=USER /D=C:\\Apps\\zodiac"),
        grow_user_path(long_user_path().text.substr(26)),
        install(L"/S", {apps, Scope::user, Hive::machine}), uninstall()},
       true},
      {"OverTheEarlierInstallerEveryUsersPath",
       std::nullopt,
       std::nullopt,
       {earlier(L"/S /PATH=ALL /D=C:\\Apps\\zodiac"),
        install(L"/S", {apps, Scope::all, Hive::machine}), uninstall()},
       true},
  };
}

// ---------------------------------------------------------------------------
// The checks

class WindowsInstaller : public testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    installer_ = path_from_environment("ZODIAC_INSTALLER");
    ASSERT_FALSE(installer_.empty()) << "ZODIAC_INSTALLER names no installer";
    if (GetParam().over_earlier) {
      earlier_ = path_from_environment("ZODIAC_EARLIER_INSTALLER");
      if (earlier_.empty() || ::GetFileAttributesW(earlier_.c_str()) == INVALID_FILE_ATTRIBUTES) {
        GTEST_SKIP() << "no installer of commit 21ea836 (a source release has no history)";
      }
    }
    clear_leftovers();
    write_path(false, GetParam().user_path);
    write_path(true, GetParam().system_path ? GetParam().system_path : wine_system_path);
    start_ = take_snapshot();
  }

  void TearDown() override {
    if (program_) stop();
  }

  // Whatever an earlier row left, where it failed: nothing of zodiac, and no
  // list of programs of the user's own unless it holds another's entry.
  static void clear_leftovers() {
    for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      ::RegDeleteTreeW(root, uninstall_key);
      ::RegDeleteTreeW(root, vendor_key);
    }
    ::RegDeleteKeyW(HKEY_CURRENT_USER, uninstall_parent);
    for (const std::wstring& folder :
         {std::wstring(L"C:\\Apps"), std::wstring(L"C:\\Tools"),
          std::wstring(L"C:\\Program Files\\zodiac"), std::wstring(L"C:\\Program Files\\my tools"),
          std::wstring(L"C:\\Program Files\\zo diac"), local_programs(),
          std::wstring(L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\zodiac"),
          L"C:\\users\\" + environment_variable(L"USERNAME") +
              L"\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\zodiac"}) {
      remove_tree(folder);
    }
  }

  static void remove_tree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
          remove_tree(folder + L"\\" + name);
        } else {
          ::DeleteFileW((folder + L"\\" + name).c_str());
        }
      } while (::FindNextFileW(search, &found));
      ::FindClose(search);
    }
    ::RemoveDirectoryW(folder.c_str());
  }

  long run_installer(const std::wstring& installer, const std::wstring& arguments) {
    return run(L"\"" + installer + L"\" " + arguments);
  }

  // What the row started from, with zodiac installed as `expected` says.
  Snapshot expected_with(const Installed& expected) const {
    Snapshot snapshot = start_;
    const std::wstring folder = expected.folder.substr(3);  // past "C:\"
    for (std::size_t at = folder.find(L'\\'); at != std::wstring::npos;
         at = folder.find(L'\\', at + 1)) {
      snapshot.drive[folder.substr(0, at) + L"\\"] = {};
    }
    snapshot.drive[folder + L"\\"] = {};
    return snapshot;
  }

  // Checks that zodiac is installed as `expected` says, and nothing else changed.
  void check_installed(const Installed& expected) {
    const Snapshot now = take_snapshot();
    const HKEY hive = expected.hive == Hive::user ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    const HKEY other = expected.hive == Hive::user ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    const std::wstring prefix = expected.hive == Hive::user ? L"HKCU\\" : L"HKLM\\";
    const std::wstring& folder = expected.folder;

    // The files: what was there, the install's, and its shortcut.
    Snapshot wanted = expected_with(expected);
    const std::wstring relative = folder.substr(3);
    for (const wchar_t* file : {L"\\bin\\", L"\\bin\\zodiac.exe", L"\\README.md", L"\\LICENSE",
                                L"\\Uninstall.exe", L"\\Uninstall.dat"}) {
      const auto found = now.drive.find(relative + file);
      if (found != now.drive.end()) wanted.drive[relative + file] = found->second;
      if (found == now.drive.end()) wanted.drive[relative + file] = {};
    }
    const std::wstring menu =
        expected.hive == Hive::machine
            ? std::wstring(L"ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\zodiac")
            : L"users\\" + environment_variable(L"USERNAME") +
                  L"\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\zodiac";
    wanted.drive[menu + L"\\"] = {};
    const auto shortcut = now.drive.find(menu + L"\\zodiac.lnk");
    wanted.drive[menu + L"\\zodiac.lnk"] =
        shortcut == now.drive.end() ? std::pair<std::uint64_t, std::uint64_t>{} : shortcut->second;
    EXPECT_EQ(differences(wanted.drive, now.drive, "file"), "")
        << "installed in " << narrow(folder);

    // The registry: the entry and the publisher's key in one hive, PATH, and
    // nothing else.
    auto ours = [&](const std::wstring& key) {
      return key.rfind(prefix + uninstall_key, 0) == 0 || key.rfind(prefix + vendor_key, 0) == 0 ||
             key == prefix + uninstall_parent;
    };
    for (const auto& [key, values] : now.registry) {
      if (ours(key)) wanted.registry[key] = values;
    }
    EXPECT_EQ(
        differences(without_environment(wanted.registry), without_environment(now.registry), "key"),
        "")
        << "the install changed the registry beyond its entry";
    EXPECT_EQ(read_string(hive, uninstall_key, L"DisplayName"), L"zodiac");
    EXPECT_EQ(read_string(hive, uninstall_key, L"Publisher"), L"The zodiac developers");
    EXPECT_EQ(read_string(hive, uninstall_key, L"InstallLocation"), folder);
    EXPECT_EQ(read_string(hive, uninstall_key, L"DisplayIcon"), folder + L"\\bin\\zodiac.exe");
    EXPECT_EQ(read_string(hive, uninstall_key, L"UninstallString"),
              L"\"" + folder + L"\\Uninstall.exe\"");
    EXPECT_EQ(read_string(hive, uninstall_key, L"QuietUninstallString"),
              L"\"" + folder + L"\\Uninstall.exe\" /S");
    EXPECT_EQ(read_string(hive, std::wstring(vendor_key) + L"\\zodiac", L""), folder);
    EXPECT_EQ(read_string(other, uninstall_key, L"DisplayName"), L"")
        << "a second entry in the other list of programs";
    EXPECT_TRUE(has_icon(folder + L"\\bin\\zodiac.exe")) << "zodiac.exe carries no icon";

    for (const bool all_users : {false, true}) {
      std::optional<PathValue> wanted_path = all_users ? start_path_all_ : start_path_user_;
      if ((expected.path == Scope::all) == all_users && expected.path != Scope::none) {
        wanted_path = with_entry(wanted_path, folder + L"\\bin");
      }
      EXPECT_TRUE(read_path(all_users) == wanted_path)
          << (all_users ? "every user's" : "the current user's") << " PATH is not "
          << (wanted_path ? narrow(wanted_path->text) : "absent") << " but "
          << (read_path(all_users) ? narrow(read_path(all_users)->text) : "absent");
    }
    if (expected.path != Scope::none) check_runs_by_name();
  }

  // `path` with `entry` as an install adds it: last, after a final ';' with one
  // of its own.
  static std::optional<PathValue> with_entry(std::optional<PathValue> path,
                                             const std::wstring& entry) {
    if (!path) return PathValue{REG_EXPAND_SZ, entry};
    if (path->text.empty()) {
      path->text = entry;
    } else if (path->text.back() == L';') {
      path->text += entry + L";";
    } else {
      path->text += L";" + entry;
    }
    return path;
  }

  static bool has_icon(const std::wstring& program) {
    const HMODULE module = ::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) return false;
    // The icon group 1 (RT_GROUP_ICON), which Explorer shows for the program.
    const bool found =
        ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)) != nullptr;
    ::FreeLibrary(module);
    return found;
  }

  // Runs zodiac by its name through cmd, in the environment a new logon gets:
  // every user's PATH, then the current user's, expanded.
  void check_runs_by_name() {
    const std::wstring answers = path_from_environment("ZODIAC_ANSWERS");
    const std::wstring expected = path_from_environment("ZODIAC_EXPECTED");
    if (answers.empty() || expected.empty()) return;
    std::wstring path;
    for (const bool all_users : {true, false}) {
      if (const auto value = read_path(all_users)) {
        wchar_t expanded[32768];
        const DWORD length = ::ExpandEnvironmentStringsW(value->text.c_str(), expanded, 32768);
        if (length > 1) path += (path.empty() ? L"" : L";") + std::wstring(expanded, length - 1);
      }
    }
    std::wstring environment;
    for (const wchar_t* name :
         {L"SystemRoot", L"SystemDrive", L"windir", L"USERPROFILE", L"TEMP", L"TMP", L"PATHEXT"}) {
      environment += std::wstring(name) + L"=" + environment_variable(name) + L'\0';
    }
    environment += L"PATH=" + path + L'\0' + L'\0';
    const Handle input(::CreateFileW(answers.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                     &zodiac::test_support::inheritable, OPEN_EXISTING, 0,
                                     nullptr));
    zodiac::test_support::Pipe output = zodiac::test_support::make_pipe();
    ::SetHandleInformation(output.read_end.get(), HANDLE_FLAG_INHERIT, 0);
    const Started program =
        start(L"cmd.exe /c zodiac", environment.c_str(), input.get(), output.write_end.get());
    output.write_end.reset();
    const std::string written = zodiac::test_support::read_all(output.read_end.get());
    EXPECT_EQ(finish(program), 0) << "zodiac by its name wrote: " << written;
    const Handle wanted(::CreateFileW(expected.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ(written, zodiac::test_support::read_all(wanted.get()));
  }

  void install_twice(const Step& step) {
    const Started first = start(L"\"" + installer_ + L"\" " + step.arguments);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Started second = start(L"\"" + installer_ + L"\" " + step.other);
    const long first_status = finish(first);
    const long second_status = finish(second);
    // One installs; the other refuses with 2, or installs after it.
    EXPECT_EQ(first_status, 0);
    EXPECT_TRUE(second_status == 0 || second_status == 2) << second_status;
    const std::wstring& arguments = second_status == 0 ? step.other : step.arguments;
    const std::wstring folder = arguments.substr(arguments.find(L"/D=") + 3);
    current_ = {folder, Scope::user, Hive::user};
    check_installed(current_);
  }

  void uninstall(const Step& step, const Snapshot& before) {
    const HKEY hive = current_.hive == Hive::user ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    std::wstring command = read_string(hive, uninstall_key, L"QuietUninstallString");
    if (command.empty()) command = L"\"" + current_.folder + L"\\Uninstall.exe\" /S";
    const long status = run(command);
    if (step.outcome == Outcome::refused) {
      EXPECT_EQ(status, 2) << "a refused uninstall's exit status";
      EXPECT_EQ(differences(before, take_snapshot()), "");
      return;
    }
    EXPECT_EQ(status, 0);
    // Everything is gone as it ends, but for Uninstall.exe itself and its
    // folder, which go once it has ended.
    Snapshot now = take_snapshot();
    EXPECT_EQ(
        differences(without_environment(start_.registry), without_environment(now.registry), "key"),
        "")
        << "the uninstaller ended before the registry was as before";
    EXPECT_TRUE(read_path(false) == start_path_user_) << "the current user's PATH differs";
    EXPECT_TRUE(read_path(true) == start_path_all_) << "every user's PATH differs";
    for (int attempt = 0; attempt < 100 && now.drive != start_.drive; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      now.drive.clear();
      read_folder(L"C:", L"", now.drive);
    }
    EXPECT_EQ(differences(start_.drive, now.drive, "file"), "");
  }

  // The registry but the environments, whose PATH values are compared alone.
  static RegistryTree without_environment(RegistryTree tree) {
    tree.erase(std::wstring(L"HKCU\\") + environment_of_user);
    tree.erase(std::wstring(L"HKLM\\") + environment_of_all);
    return tree;
  }

  void start_program() {
    zodiac::test_support::Pipe input = zodiac::test_support::make_pipe();
    zodiac::test_support::Pipe output = zodiac::test_support::make_pipe();
    // Only the child's ends are inherited, so that closing ours ends its input.
    ::SetHandleInformation(input.write_end.get(), HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(output.read_end.get(), HANDLE_FLAG_INHERIT, 0);
    program_.emplace(start(L"\"" + current_.folder + L"\\bin\\zodiac.exe\"", nullptr,
                           input.read_end.get(), output.write_end.get()));
    program_input_.emplace(std::move(input.write_end));
    char first[1];
    DWORD got = 0;
    EXPECT_TRUE(::ReadFile(output.read_end.get(), first, 1, &got, nullptr) && got == 1)
        << "zodiac.exe asked nothing";
    program_output_.emplace(std::move(output.read_end));
  }

  void stop() {
    program_input_.reset();
    program_output_.reset();
    finish(*program_);
    program_.reset();
  }

  std::optional<Handle> program_input_;
  std::optional<Handle> program_output_;
  std::optional<Started> program_;
  std::wstring installer_;
  std::wstring earlier_;
  Snapshot start_;
  std::optional<PathValue> start_path_user_;
  std::optional<PathValue> start_path_all_;
  Installed current_;

 public:
  void run_steps() {
    start_path_user_ = read_path(false);
    start_path_all_ = read_path(true);
    for (const Step& step : GetParam().steps) {
      SCOPED_TRACE(narrow(L"step with " + step.arguments));
      // What a refusal must leave as it was.
      const Snapshot before = step.outcome == Outcome::refused ? take_snapshot() : Snapshot{};
      switch (step.action) {
        case Action::install: {
          const long status = run_installer(installer_, step.arguments);
          if (step.outcome == Outcome::refused) {
            EXPECT_EQ(status, 2) << "the refusal's exit status";
            EXPECT_EQ(differences(before, take_snapshot()), "") << "a refusal changed this";
          } else {
            EXPECT_EQ(status, step.status);
            current_ = step.installed;
            check_installed(current_);
          }
          break;
        }
        case Action::install_earlier:
          EXPECT_EQ(run_installer(earlier_, step.arguments), 0);
          current_.folder = L"C:\\Apps\\zodiac";
          break;
        case Action::install_twice:
          install_twice(step);
          break;
        case Action::uninstall:
          uninstall(step, before);
          break;
        case Action::start_program:
          start_program();
          break;
        case Action::stop_program:
          stop();
          break;
        case Action::delete_folder:
          remove_tree(step.arguments);
          break;
        case Action::grow_user_path: {
          std::optional<PathValue> path = read_path(false);
          for (std::optional<PathValue>* value : {&path, &start_path_user_}) {
            if (!(*value)->text.empty() && (*value)->text.back() != L';') (*value)->text += L";";
            (*value)->text += step.arguments;
          }
          write_path(false, path);
          break;
        }
      }
      if (HasFatalFailure()) return;
    }
  }
};

TEST_P(WindowsInstaller, LeavesEverythingAsItShould) { run_steps(); }

INSTANTIATE_TEST_SUITE_P(Rows, WindowsInstaller, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<Row>& row) { return row.param.name; });

}  // namespace
