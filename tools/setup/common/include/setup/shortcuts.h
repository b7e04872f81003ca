// The product's shell links: desktop, Programs\岚铃助手\ (client and uninstaller), Start menu.
#pragma once
#include <string>

// A shell link with a target and a working folder.
bool createLink(const std::wstring& target, const std::wstring& linkFile,
                const std::wstring& workingFolder);
// Every link of the product, to the install folder's programs.
void createShortcuts(const std::wstring& installDir);
