// The uninstaller's entry. The silent run models do their work here; the windowed ones need the
// uninstaller's windows, which this build does not have yet, and say so instead of pretending.
#include <windows.h>

#include "setup/dll_search.h"
#include "setup/setup_log.h"
#include "setup/uninstall_control.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
  restrictDllSearchToSystem32();
  setLogFileName(L"unistV2.log");
  printLog(L"\r\n\r\nUninstall start, command line is %ls", commandLine);
  {
    WQUninstallControl control(nullptr);
    control.uninstall();
    if (control.windowedUnavailable())
      MessageBoxW(nullptr,
                  L"此版本暂不支持窗口方式卸载，未做任何更改。\r\n"
                  L"请使用命令行参数 -silence 静默卸载。",
                  L"岚铃助手卸载", MB_OK | MB_ICONERROR);
  }
  return 0;
}
