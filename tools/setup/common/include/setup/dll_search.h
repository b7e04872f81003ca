// DLL search of the setup programs, and the System32 files they start or load by name.
#pragma once
#include <string>

// From here on DLLs load from System32 only (SetDefaultDllDirectories where the system has it,
// and never from the current folder). The setup programs run elevated from folders anybody
// running as the user can write to (a download folder, the temporary uninstaller copy), where a
// planted DLL would otherwise be loaded.
void restrictDllSearchToSystem32();
// The file name inside System32 ("C:\Windows\System32\netsh.exe"); empty when the system does
// not say where System32 is. What the setup programs start or load by full name comes from
// there, never from a folder the user can write to.
std::wstring systemFilePath(const wchar_t* name);
