// The installer's windows for the screenshots: shows the check window or the main window on one
// of its pages at (40, 40), with a controller that does nothing, and writes the file named by
// its second argument once the window has settled (the page's fade and the picture's fade are
// over). Ends itself after 60 s.
//   setup_window_demo.exe check|licence|installing|finish READY_FILE
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "qegui/QeApplication.h"
#include "qegui/QeTimer.h"
#include "setup_check_window.h"
#include "setup_main_window.h"
#include "setup/setup_paths.h"
#include "setup/setup_ui.h"
#include "setup_pictures.h"

namespace {

class QuietControl : public ISetupControl {
 public:
  void restartCheck() override {}
  void stopCheck() override {}
  void setInstallPath(const std::wstring&) override {}
  void forceQuit() override {}
  void startDecompress(bool) override {}
  void stopDecompress() override {}
  void runApp() override {}
  void setAutoRun(bool) override {}
  void viewReleaseNote() override {}
  void collectPellmark() override {}
  void openWebSite() override {}
  void reserved() override {}
};

struct Ready : QeReceiverAnchor {
  const char* file = nullptr;
  QeTimer timer, end;
  void onReady() {
    timer.stop();
    if (FILE* f = file ? std::fopen(file, "w") : nullptr) {
      std::fputs("shown\n", f);
      std::fclose(f);
    }
  }
  void onEnd() { PostQuitMessage(0); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string page = argv[1];
  QeApplication app;
  QuietControl control;
  WQSetupUI* ui = WQSetupUI::instance();
  ui->setControl(&control);
  ui->showCheckWindow();  // registers the packs and the alias, as in a real run
  if (page != "check") {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    ui->showSetupMainUI(std::wstring(temp) + L"ZAVire\\Tandrel");
    ui->checkWindow()->close();
    jzsetup::WQMainWindow* w = ui->mainWindow();
    w->setCenterOnShow(false);
    w->setGeometry(40, 40, jzsetup::WQMainWindow::kWidth, jzsetup::WQMainWindow::kHeight);
    if (page != "licence") {
      w->onNextClicked();
      SendMessageW(w->winId(), MSG_DECOMPRESS_PROGRESS, 14, 23);
      w->onTimeout();
      if (page == "finish") SendMessageW(w->winId(), MSG_DECOMPRESS_FINISH, 0, 0);
    }
  } else {
    ui->checkWindow()->setGeometry(40, 40, 360, 200);
  }
  Ready ready;
  ready.file = argv[2];
  ready.timer.expired.connect(&ready, &Ready::onReady);
  ready.end.expired.connect(&ready, &Ready::onEnd);
  ready.timer.start(2500);
  ready.end.start(60000);
  const int code = app.exec();
  WQSetupUI::releaseInstance();
  return code;
}
