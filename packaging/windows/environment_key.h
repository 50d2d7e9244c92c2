#pragma once

#include <windows.h>

#include <string>

namespace zodiac::installer {

// Whose PATH: every user's (HKLM\SYSTEM\...\Session Manager\Environment) or the
// current user's (HKCU\Environment).
enum class Scope { all_users, current_user };

// A PATH value as the registry holds it; its type is REG_EXPAND_SZ or REG_SZ.
// An absent value reads as an empty one that is not `present`.
struct PathValue {
  std::wstring text;
  DWORD type = REG_EXPAND_SZ;
  bool present = false;

  bool operator==(const PathValue&) const = default;
};

// The PATH value of a scope, read whole, its %references% left unexpanded, any
// null inside it kept. Returns the registry's error code on failure.
LSTATUS read_path(Scope scope, PathValue& value);

// Stores `value` as the scope's PATH, empty or not, or deletes the value when it
// is not `present`.
LSTATUS write_path(Scope scope, const PathValue& value);

// Tells every top-level window, Explorer among them, that the environment
// changed, so that programs it starts from then on see the new PATH.
void announce_environment_change();

}  // namespace zodiac::installer
