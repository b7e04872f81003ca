// The product's shell links, made by the installer and removed by the uninstaller: the client
// on the desktop, in the Start menu and in the Programs group 岚铃助手, and the uninstaller in
// that group. Every link file is written and deleted through a held way (held_way.h): a folder
// on the way that is a link skips that link's step, with a line in the log.
#pragma once
#include <string>

// A shell link with a target and a working folder, written as linkFile below its
// userOwnedBase.
bool createLink(const std::wstring& target, const std::wstring& linkFile,
                const std::wstring& workingFolder);
// Every link of the product, to the install folder's programs, working in the per-user data
// folder. A special folder the system cannot resolve gets no link.
void createShortcuts(const std::wstring& installDir);
// Deletes every link of the product, then the Programs group when it is left empty.
void deleteShortcuts();
