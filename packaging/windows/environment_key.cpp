/*
 * Reads and writes the PATH value of the current user's or every user's registry environment key,
 * and broadcasts that it changed. Each reader or writer opens the key through `open` with only the
 * access it needs and holds it in a `Key`, which closes it on every return. `read_path` asks the
 * value's size, then reads it into a buffer, asking again while it grows.
 * `announce_environment_change` is separate, called after a write.
 */
#include "environment_key.h"

#include <vector>

namespace zodiac::installer {
namespace {

constexpr const wchar_t* value_name = L"Path";

// Owns an open registry key.
class Key {
 public:
  Key() = default;
  ~Key() {
    if (key_ != nullptr) ::RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY get() const { return key_; }
  // Only for a Key that holds no handle yet: a handle already held would be overwritten without
  // being closed.
  HKEY* out() { return &key_; }

 private:
  HKEY key_ = nullptr;
};

// The 64-bit view whatever the caller's bitness: there is only one environment.
LSTATUS open(Scope scope, REGSAM access, Key& key) {
  if (scope == Scope::current_user) {
    return ::RegOpenKeyExW(HKEY_CURRENT_USER, L"Environment", 0, access, key.out());
  }
  return ::RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                         L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment", 0,
                         access | KEY_WOW64_64KEY, key.out());
}

}  // namespace

LSTATUS read_path(Scope scope, PathValue& value) {
  Key key;
  if (const LSTATUS status = open(scope, KEY_QUERY_VALUE, key); status != ERROR_SUCCESS) {
    return status;
  }
  constexpr DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
  DWORD bytes = 0;
  LSTATUS status = ::RegGetValueW(key.get(), nullptr, value_name, flags, nullptr, nullptr, &bytes);
  // An absent value is not an error: it reads as empty and not present, and writing it back
  // deletes it again.
  if (status == ERROR_FILE_NOT_FOUND) {
    value = PathValue{};
    return ERROR_SUCCESS;
  }
  // The value may grow between asking its size and reading it: ask again then.
  std::vector<wchar_t> buffer;
  while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
    // One unit more than asked for, e.g. bytes 10 gives 6 units, i.e. 12 bytes.
    buffer.resize(bytes / sizeof(wchar_t) + 1);
    bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    status =
        ::RegGetValueW(key.get(), nullptr, value_name, flags, &value.type, buffer.data(), &bytes);
    if (status == ERROR_SUCCESS) {
      // RegGetValueW ends the text with a null, which `bytes` counts.
      value.text.assign(buffer.data(), bytes / sizeof(wchar_t));
      while (!value.text.empty() && value.text.back() == L'\0') value.text.pop_back();
      value.present = true;
      return ERROR_SUCCESS;
    }
  }
  return status;
}

LSTATUS write_path(Scope scope, const PathValue& value) {
  Key key;
  if (const LSTATUS status = open(scope, KEY_SET_VALUE, key); status != ERROR_SUCCESS) {
    return status;
  }
  if (!value.present) {
    const LSTATUS status = ::RegDeleteValueW(key.get(), value_name);
    // Deleting a value that is already absent counts as success.
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
  }
  // The terminating null is counted: 4 characters store 10 bytes.
  const auto bytes = static_cast<DWORD>((value.text.size() + 1) * sizeof(wchar_t));
  return ::RegSetValueExW(key.get(), value_name, 0, value.type,
                          reinterpret_cast<const BYTE*>(value.text.c_str()), bytes);
}

void announce_environment_change() {
  // Windows that hang are skipped, and each gets 5 seconds; the result is not used.
  DWORD_PTR result = 0;
  ::SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                        reinterpret_cast<LPARAM>(L"Environment"), SMTO_ABORTIFHUNG, 5000, &result);
}

}  // namespace zodiac::installer
