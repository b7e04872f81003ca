// The install record: what an install wrote into the install folder, and removing those items.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "setup/held_way.h"

// The list of what an install wrote into the install folder, one relative path a line (UTF-8).
// Its first line marks it as this product's record in this format: a file of that name without
// it may be the user's own and is never read, deleted or overwritten. The second line tells
// whether the installer created the folder: only then is the whole folder the product's to
// remove. Both start with "?", which no file name can hold.
constexpr const wchar_t kInstallManifestName[] = L"install.lst";
// The name a new record is written under before it replaces the old one in one rename, so the
// record is always either the old one or the new one whole. A file left at it (by an installer
// ended part way) is the product's: the next write clears it, and an uninstall removes it.
constexpr const wchar_t kInstallManifestSpareName[] = L"install.lst.new";
constexpr const char kManifestHeaderLine[] = "?Tandrel install record 1";
constexpr const char kManifestCreatedLine[] = "?folder=created";
constexpr const char kManifestExistingLine[] = "?folder=existing";

// What the install folder holds under the record's name: nothing (or no folder), the product's
// record, or anything else (a file without the first line, a folder, a link). A folder reached
// through a link, at it or above it, counts as holding anything else: nothing is read, written
// or deleted there.
enum class InstallRecord { None, Product, Foreign };
InstallRecord installRecordState(const std::wstring& installDir);
// The same of an install folder the caller holds.
InstallRecord installRecordState(const HeldWay& installFolder);

// The items of the product's record (none for any other file); *createdFolder (when given) is
// true only when the record says the installer created the folder.
std::vector<std::wstring> readInstallManifest(const std::wstring& installDir,
                                              bool* createdFolder = nullptr);
// Writes the record, replacing the old one whole or not at all; false when it could not be
// written whole (the old record then stays as it was), when the folder is reached through a
// link, or when it holds a file of that name that is not the product's record (it is left as it
// is); GetLastError() then tells why (see HeldWay::replaceFile; ERROR_FILE_EXISTS for a file
// that is not the product's record).
bool writeInstallManifest(const std::wstring& installDir, const std::vector<std::wstring>& items,
                          bool createdFolder = false);

// The item a line of the record names: *item its path relative to the install folder, with
// backslashes, *folder whether it names a folder. False when the line names no item below the
// folder (see isSafeRelativeName): such a line is passed over, and nothing is looked up by it.
bool listedItem(const std::wstring& line, std::wstring* item, bool* folder);

// Deletes the listed items of installDir (relative paths, folders ending in "\\") with their
// ".old" files, then the folders on their way that are left empty, deepest first; each through
// a held way of the folder it lies in, so a link at the install folder, above it or on an
// item's way skips what lies behind it (logged). onFile (when given) gets each file's path
// after its delete was tried.
void removeListedItems(const std::wstring& installDir, const std::vector<std::wstring>& items,
                       const std::function<void(const std::wstring&)>& onFile = nullptr);
