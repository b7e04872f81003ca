// Tandrel.exe: the product's program file. Loads the client library from its own folder, calls
// its entry RoomHostA and hands back its result as the exit code.
#include <windows.h>

#include <cstdlib>
#include <cwchar>

#include "launcher_load.h"

typedef int (*RoomHostEntry)(HINSTANCE instance, HMODULE module, int argc, char** argv);

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  HMODULE client = loadBesideProgram(L"roomhost.dll");
  if (!client) {
    DWORD error = ::GetLastError();
    wchar_t text[100];
    wmemset(text, 0, 100);
    _snwprintf(text, 99, L"加载失败，错误码：%d", static_cast<int>(error));
    ::MessageBoxW(nullptr, text, L"岚铃直播", MB_ICONERROR | MB_OK);
    return static_cast<int>(error);
  }
  int result = 0;
  RoomHostEntry entry = reinterpret_cast<RoomHostEntry>(
      reinterpret_cast<void*>(::GetProcAddress(client, "RoomHostA")));
  if (entry) result = entry(instance, client, __argc, __argv);
  ::FreeLibrary(client);
  return result;
}
