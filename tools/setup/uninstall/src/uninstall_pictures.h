// The uninstaller's pictures: its picture pack and the alias "uninstall", set up by both of its
// windows before they build their items with the setup programs' shared helpers
// (setup/setup_widgets.h).
#pragma once

#include "setup/setup_widgets.h"

// The alias of the uninstaller's pack: "uninstall:x.png" is "dll:///res/x.png".
constexpr const wchar_t kUninstallPack[] = L"uninstall";

// The font size 12 for new texts, the pack "res/*.png" (registered once per process) and the
// alias kUninstallPack.
void prepareUninstallArt();
