// The installer's entry. A silent run ("-silence [folder]") does all its work inside startSetup
// and ends with its exit code; a windowed run shows the check window and the main window through
// the UI bridge and ends with the message loop's code (0).
#include <windows.h>

#include "qegui/QeApplication.h"
#include "setup/dll_search.h"
#include "setup/setup_control.h"
#include "setup/setup_log.h"
#include "setup/setup_ui.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
  restrictDllSearchToSystem32();
  setLogFileName(L"setupV2.log");
  printLog(L"Setup start, command line is %ls", commandLine);
  int code = 0;
  {
    QeApplication app;
    {
      WQSetupControl control(WQSetupUI::instance());
      control.startSetup();
      const int loopCode = app.exec();
      printLog(L"Message loop ended with %d.", loopCode);
      // Without a window the loop returns at once: a silent run's code is the controller's.
      code = control.silent() ? control.exitCode() : loopCode;
      // The controller stops both workers here, before its window side goes.
    }
    WQSetupUI::releaseInstance();
  }
  printLog(L"Setup end, exit code is %d.", code);
  return code;
}
