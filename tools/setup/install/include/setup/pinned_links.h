// Links the user pinned to the client, pointed at the newly installed client.
#pragma once
#include <string>

// Rewrites pinned links (Quick Launch, User Pinned\StartMenu and TaskBar) whose target is the
// client in the install folder.
void retargetPinnedShortcuts(const std::wstring& installDir);
// Only the .lnk files of one folder; returns how many were rewritten.
int retargetLinksIn(const std::wstring& folder, const std::wstring& clientExe);
