// The installer's pictures: its two image packs and their alias "setup". The windows build
// their items with the setup programs' shared helpers (setup/setup_widgets.h). GUI thread only.
#pragma once

#include "setup/setup_widgets.h"

// The alias of the installer's packs: "setup:button_normal.png" is "dll:///res/button_normal.png".
constexpr const wchar_t kSetupPack[] = L"setup";

// Registers the setup pack (31 pictures) and the zh-CN pack (the user agreement and the pictures
// of the installing page) once per process.
void registerSetupPacks();
// Assigns the alias kSetupPack.
void assignSetupAlias();
