// DLL search of the setup programs.
#pragma once

// From here on DLLs load from System32 only (SetDefaultDllDirectories where the system has it,
// and never from the current folder). The setup programs run elevated from folders anybody
// running as the user can write to (a download folder, the temporary uninstaller copy), where a
// planted DLL would otherwise be loaded.
void restrictDllSearchToSystem32();
