// The install folder the installer settles on for a typed or passed folder.
#pragma once
#include <string>

// One trailing backslash, a drive root with extra backslashes cut to the root, and "Tandrel\"
// appended to a drive root.
std::wstring settleInstallPath(const std::wstring& text);
