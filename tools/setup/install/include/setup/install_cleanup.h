// Clearing the per-install caches and the product's earlier files before an install.
#pragma once
#include <string>
#include <vector>

// Empties the setup and update caches of this install folder and removes the product's files
// from the install folder: the previous install's manifest entries and the new payload's
// install-folder items, with their ".old" leftovers. Nothing else in the folder is touched.
void cleanUpFile(const std::wstring& installDir, const std::vector<std::wstring>& payloadItems);
