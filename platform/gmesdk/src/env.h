// Test scripting through environment variables. They are read at each use, so a test can change
// them between calls.
#pragma once

#include <string>

namespace gmesdk {

// The variable's value as UTF-8; false when it is not set.
bool envText(const char* name, std::string* value);

// The variable as a decimal int; fallback when it is unset or not a number in range.
int envInt(const char* name, int fallback);

// UTF-8 <-> UTF-16 for file names and variables.
std::wstring widen(const std::string& text);
std::string narrow(const std::wstring& text);

}  // namespace gmesdk
