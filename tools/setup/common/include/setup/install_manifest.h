// The install record: what an install wrote into the install folder, and removing those items.
#pragma once
#include <functional>
#include <string>
#include <vector>

// The list of what an install wrote into the install folder, one relative path a line (UTF-8).
// Its first line tells whether the installer created the folder: only then is the whole folder
// the product's to remove. The line starts with "?", which no file name can hold.
constexpr const wchar_t kInstallManifestName[] = L"install.lst";
constexpr const char kManifestCreatedLine[] = "?folder=created";
constexpr const char kManifestExistingLine[] = "?folder=existing";

// The items; *createdFolder (when given) is true only when the manifest says the installer
// created the folder (a missing manifest or line counts as not created).
std::vector<std::wstring> readInstallManifest(const std::wstring& installDir,
                                              bool* createdFolder = nullptr);
bool writeInstallManifest(const std::wstring& installDir, const std::vector<std::wstring>& items,
                          bool createdFolder = false);

// Deletes the listed items of installDir (relative paths, folders ending in "\\") with their
// ".old" files, never through a link, then the folders on their way that are left empty,
// deepest first. onFile (when given) gets each file's path after its delete was tried.
void removeListedItems(const std::wstring& installDir, const std::vector<std::wstring>& items,
                       const std::function<void(const std::wstring&)>& onFile = nullptr);
