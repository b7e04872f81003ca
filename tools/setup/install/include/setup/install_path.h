// The install folder the installer settles on for a typed or passed folder.
#pragma once
#include <string>

// One trailing backslash, a drive root with extra backslashes cut to the root, and "Tandrel\"
// appended to a drive root.
std::wstring settleInstallPath(const std::wstring& text);

// isValidInstallPath, and the settled folder holds no file under the install record's name
// other than the product's record: such a file may be the user's own list and is never read
// as the record, deleted or overwritten, so the folder is refused as an invalid one.
bool isAcceptedInstallFolder(const std::wstring& text);
