// The installer's entry. A silent run ("-silence [folder]") does all its work inside startSetup
// and ends with its exit code; the windowed run needs the installer's windows, which this build
// does not have yet, and says so without changing anything.
#include <windows.h>

#include "qegui/QeApplication.h"
#include "setup/dll_search.h"
#include "setup/setup_control.h"
#include "setup/setup_log.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
  restrictDllSearchToSystem32();
  setLogFileName(L"setupV2.log");
  printLog(L"Setup start, command line is %ls", commandLine);
  int code = 0;
  {
    QeApplication app;
    WQSetupUIStandIn ui;
    WQSetupControl control(&ui);
    control.startSetup();
    const int loopCode = app.exec();
    // Without a window the loop returns at once: a silent run's code is the controller's.
    code = control.silent() ? control.exitCode() : loopCode;
    if (!control.silent())
      MessageBoxW(nullptr,
                  L"此版本暂不支持窗口方式安装，未做任何更改。\r\n"
                  L"请使用命令行参数 -silence [安装目录] 静默安装。",
                  L"岚铃助手安装", MB_OK | MB_ICONERROR);
  }
  return code;
}
