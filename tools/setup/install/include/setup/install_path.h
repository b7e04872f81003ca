// The install folder rule: the default folder, which typed or passed folders are valid, the
// folder the installer settles on for them, and the room left on its drive.
#pragma once
#include <string>

// base + "\ZAVire\Tandrel" (no trailing backslash): the folder offered below Program Files.
std::wstring defaultInstallPath(const std::wstring& base);

// Blanks (U+0020 only; tabs stay) cut from both ends, in place; blanks only become "".
void trimSpaces(std::wstring& text);
// True when text holds any of / : * ? " < > |, which no part of a folder name may hold.
bool hasInvalidPathChar(const std::wstring& text);
// The bytes free to this user on the path's drive (its first three characters), in MiB; 0 when
// the drive cannot be asked.
double freeDiskSpaceMB(const std::wstring& path);
// A path on an existing drive whose parts below the root hold no invalid character and none of
// which is blanks only. The folder need not exist yet; the caller's text is not changed.
bool isValidInstallPath(const std::wstring& path);

// One trailing backslash, a drive root with extra backslashes cut to the root, and "Tandrel\"
// appended to a drive root.
std::wstring settleInstallPath(const std::wstring& text);

// isValidInstallPath, and the settled folder holds no file under the install record's name
// other than the product's record: such a file may be the user's own list and is never read
// as the record, deleted or overwritten, so the folder is refused as an invalid one.
bool isAcceptedInstallFolder(const std::wstring& text);
