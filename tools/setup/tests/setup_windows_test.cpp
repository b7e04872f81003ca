// The installer's windows on Wine's null graphics driver: the bridge's messages to the check
// window and the main window, and the main window's pages, prompts and close rules, driven by
// sent and posted window messages and posted mouse and key input against a recording controller.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "qegui/QeApplication.h"
#include "qegui/QeCheckBox.h"
#include "qegui/QeImage.h"
#include "qegui/QeLabel.h"
#include "qegui/QeMessageBox.h"
#include "qegui/QeProgressBar.h"
#include "qegui/QePushButton.h"
#include "qegui/QeSimpleEdit.h"
#include "qegui/QeSimpleItems.h"
#include "qegui/QeTimer.h"
#include "qegui/QeWindow.h"
#include "setup_check_window.h"
#include "setup_main_window.h"
#include "setup/setup_ui.h"
#include "setup_pictures.h"
#include "test_util.h"

// The setup pack as compiled in (setup_pictures.cpp).
extern const int setupPackCount;
extern const char* const setupPackNames[];

namespace {

using jzsetup::WQMainWindow;

const wchar_t kBadPathText[] = L"\x5b89\x88c5\x8def\x5f84\x975e\x6cd5";  // 安装路径非法
// The quit question, compared whole against the prompt's text.
const wchar_t kAskQuitText[] = L"\x786e\x5b9a\x8981\x9000\x51fa\x5b89\x88c5\x5417\xff1f";
// The caption expected on the Ok button of the client-running prompt.
const wchar_t kContinue[] = L"\x7ee7\x7eed";
// 岚铃助手安装程序已经在运行。
const wchar_t kSetupRuns[] =
    L"\x5c9a\x94c3\x52a9\x624b\x5b89\x88c5\x7a0b\x5e8f\x5df2\x7ecf\x5728\x8fd0\x884c\x3002";

// Builds the string from the data pointer and size, so the comparison covers exactly the
// QeString's characters.
std::wstring str(const QeString& s) { return std::wstring(s.c_str(), s.size()); }

// What the windows asked of the controller, in order.
class RecordingControl : public ISetupControl {
 public:
  // Each recording method appends one entry with its arguments folded into the text, so a test can
  // compare the whole ordered sequence in one EXPECT_EQ.
  void restartCheck() override { calls.push_back(L"restartCheck"); }
  void stopCheck() override { calls.push_back(L"stopCheck"); }
  void setInstallPath(const std::wstring& path) override {
    calls.push_back(L"setInstallPath " + path);
  }
  void forceQuit() override { calls.push_back(L"forceQuit"); }
  void startDecompress(bool async) override {
    calls.push_back(async ? L"startDecompress async" : L"startDecompress");
  }
  void stopDecompress() override { calls.push_back(L"stopDecompress"); }
  void runApp() override { calls.push_back(L"runApp"); }
  void setAutoRun(bool on) override { calls.push_back(on ? L"setAutoRun on" : L"setAutoRun off"); }
  // These four record nothing, so no test can observe them being called.
  void viewReleaseNote() override {}
  void collectPellmark() override {}
  void openWebSite() override {}
  void reserved() override {}
  std::vector<std::wstring> calls;
};

// Visible framework windows of this process.
BOOL CALLBACK countHostWindow(HWND hwnd, LPARAM param) {
  // Counts only top-level windows (EnumWindows visits no others) that belong to this process, are
  // visible and carry the framework's class. Returning TRUE keeps the enumeration going.
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  wchar_t cls[64] = {};
  GetClassNameW(hwnd, cls, 64);
  if (pid == GetCurrentProcessId() && IsWindowVisible(hwnd) &&
      std::wstring(cls) == QeWindow::className())
    ++*reinterpret_cast<int*>(param);
  return TRUE;
}

int visibleHostWindows() {
  int count = 0;
  EnumWindows(&countHostWindow, reinterpret_cast<LPARAM>(&count));
  return count;
}

class SetupWindows : public ::testing::Test {
 protected:
  // Runs the loop until done holds or the limit passes; notes a quit message instead of
  // losing it.
  bool pumpUntil(const std::function<bool()>& done, DWORD limitMs) {
    // Unsigned DWORD subtraction keeps the elapsed time right across a GetTickCount wraparound.
    // The result is false only when the limit passes before done holds.
    const DWORD begin = GetTickCount();
    while (!done()) {
      if (GetTickCount() - begin > limitMs) return false;
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // A WM_QUIT from a closing last window would otherwise end nothing here and be lost. It is
        // recorded in quitSeen and dropped, so tests can assert it and the pump keeps going.
        if (msg.message == WM_QUIT) {
          quitSeen = true;
          continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      // Checking again after draining the queue avoids waiting 5 ms when the last message already
      // made done true.
      if (done()) break;
      // Wakes on new input or after 5 ms, so timers still get dispatched when the queue is quiet.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
  }

  // Each test gets a fresh application with the packs and alias registered, as showCheckWindow
  // does in a real run, and its own scratch folder.
  void SetUp() override {
    app = new QeApplication();
    registerSetupPacks();
    assignSetupAlias();
    folder = scratchFolder(L"windows");
  }
  // The window goes before the bridge and both go before the application they run on. window is
  // null when a test left the main window to the bridge, and deleting null does nothing.
  void TearDown() override {
    delete window;
    WQSetupUI::releaseInstance();
    delete app;
    // A quit message left by a window ends no later test's loop.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) quitSeen = true;
  }

  // A shown main window on the licence page with the given folder.
  void openMain(const std::wstring& path) {
    // Centring is off so that item positions stay fixed. The window is shown without activation,
    // and the install button gets the focus so that Enter reaches it.
    window = new WQMainWindow();
    window->setCenterOnShow(false);
    window->setControl(&control);
    window->setSetupPath(path);
    window->show(SW_SHOWNOACTIVATE);
    window->focusInstallButton();
    hwnd = window->winId();
    ASSERT_NE(hwnd, nullptr);
  }
  // SendMessageW returns after the handler has run, so its effects can be checked right away.
  // Posted input, by contrast, needs settle().
  LRESULT send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return SendMessageW(hwnd, msg, w, l); }
  // Posted input goes through the loop; a marker posted last tells when it has.
  void settle() {
    // Posted messages for one window come out in the order they were posted. Once the marker is no
    // longer queued, everything posted before it has been dispatched. The test fails if this takes
    // more than 10 s.
    const UINT marker = WM_USER + 400;
    PostMessageW(hwnd, marker, 0, 0);
    MSG msg;
    ASSERT_TRUE(pumpUntil(
        [&] { return !PeekMessageW(&msg, hwnd, marker, marker, PM_NOREMOVE); }, 10000));
  }
  void click(QeGraphicsItem* item) {
    // The item's centre in scene coordinates is used as client coordinates. For example, a 28 x 24
    // button at scene (500, 6) is clicked at (514, 18).
    const QePointF c =
        item->mapToScene(QePointF(item->rect().width / 2, item->rect().height / 2));
    const LPARAM at = MAKELPARAM(static_cast<int>(c.x), static_cast<int>(c.y));
    // Move, then down, then up, so hover comes before the press as it does with a real mouse.
    PostMessageW(hwnd, WM_MOUSEMOVE, 0, at);
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
    settle();
  }
  void pressEnter() {
    PostMessageW(hwnd, WM_KEYDOWN, VK_RETURN, 1);
    // 0xC0000001 means repeat count 1 with the previous-state and transition bits set, as Windows
    // sends for a key release.
    PostMessageW(hwnd, WM_KEYUP, VK_RETURN, 0xC0000001);
    settle();
  }
  // On the installing page, as after the install button with a valid folder.
  void toInstallingPage() {
    openMain(folder + L"app");
    window->onNextClicked();
    ASSERT_EQ(window->currentPage(), WQMainWindow::InstallingPage);
    // Clears the setInstallPath and startDecompress entries, so tests see only what happens after
    // this point.
    control.calls.clear();
  }
  std::wstring promptText() {
    QeMessageBox* box = window->openPrompt();
    return box ? str(box->textItem()->text()) : L"<none>";
  }

  QeApplication* app = nullptr;
  RecordingControl control;
  WQMainWindow* window = nullptr;
  HWND hwnd = nullptr;
  std::wstring folder;
  bool quitSeen = false;
};

// --- the bridge and the check window ---------------------------------------------------------

TEST_F(SetupWindows, SecondInstallerNoticeTurnsCancelIntoOk) {
  WQSetupUI* ui = WQSetupUI::instance();
  ui->setControl(&control);
  ui->showCheckWindow();
  WQCheckWindow* check = ui->checkWindow();
  ASSERT_NE(check->winId(), nullptr);
  EXPECT_EQ(check->geometry().width(), 360);
  EXPECT_EQ(check->geometry().height(), 200);
  // The notice comes from another thread and reaches the window only through the loop, hence the
  // pump that follows.
  std::thread worker([ui] { ui->onShowSetupExist(); });
  worker.join();
  ASSERT_TRUE(pumpUntil([&] { return str(check->statusLabel()->text()) == kSetupRuns; }, 10000));
  // The cancel button's caption changes along with the status text.
  EXPECT_EQ(str(check->cancelButton()->textItem()->text()), L"\x786e\x5b9a");
  // The button ends the run: the last window goes and the loop gets its quit message.
  hwnd = check->winId();
  click(check->cancelButton());
  EXPECT_EQ(check->winId(), nullptr);
}

TEST_F(SetupWindows, ShowMainUiFromAWorkerLeavesExactlyTheMainWindowWithThePath) {
  WQSetupUI* ui = WQSetupUI::instance();
  ui->setControl(&control);
  ui->showCheckWindow();
  const std::wstring path = folder + L"Tandrel";
  // Called from a worker, as the bridge is in a real run. The main window must appear and the
  // check window must be destroyed, which the pump waits for.
  std::thread worker([ui, path] { ui->onPrepareShowMainUI(path); });
  worker.join();
  ASSERT_TRUE(pumpUntil([&] { return ui->mainWindow() && !ui->checkWindow()->winId(); }, 10000));
  WQMainWindow* main = ui->mainWindow();
  EXPECT_EQ(main->setupPath(), path);
  EXPECT_EQ(str(main->pathEdit()->text()), path);
  EXPECT_TRUE(main->installButton()->hasFocus());
  // Exactly one visible framework window: the check window is gone rather than merely behind the
  // main one.
  EXPECT_EQ(visibleHostWindows(), 1);
}

TEST_F(SetupWindows, ShowMainUiAfterTheCheckWindowClosedOpensNothing) {
  WQSetupUI* ui = WQSetupUI::instance();
  ui->setControl(&control);
  ui->showCheckWindow();
  ui->checkWindow()->close();
  ui->onPrepareShowMainUI(folder);  // the post fails; its copy of the path is freed
  // The condition never holds, so this always pumps the full 200 ms and returns false, which is
  // not checked. Any posted work gets its chance to run in that time.
  pumpUntil([] { return false; }, 200);
  EXPECT_EQ(ui->mainWindow(), nullptr);
  EXPECT_EQ(visibleHostWindows(), 0);
}

TEST_F(SetupWindows, ProgressOfATwentyThreeItemPayloadArrivesIndexByIndex) {
  WQSetupUI* ui = WQSetupUI::instance();
  ui->setControl(&control);
  ui->showSetupMainUI(folder + L"app");
  // Clearing window keeps TearDown from deleting a window the bridge also deletes.
  window = nullptr;  // the bridge owns it
  WQMainWindow* main = ui->mainWindow();
  main->onNextClicked();
  ASSERT_EQ(main->currentPage(), WQMainWindow::InstallingPage);
  // With the timer stopped, only the progress messages move the bar.
  main->progressTimer()->stop();
  std::thread worker([ui] {
    // Indexes 0 to 22 of 23, each crossing threads into the window's loop.
    for (int i = 0; i < 23; ++i) ui->onProgress(i, 23);
  });
  worker.join();
  // The last of them shows 22 * 0.9 / 23 = 86%, the creep adding less than a point meanwhile.
  ASSERT_TRUE(pumpUntil([&] { return main->progressBar()->value >= 22 * 0.9 / 23; }, 10000));
  std::wstring text = str(main->percentText()->text());
  // The percent text sometimes carries a leading space, so it is stripped before comparing.
  if (!text.empty() && text[0] == L' ') text.erase(0, 1);
  EXPECT_EQ(text, L"86%");
}

// --- the main window ---------------------------------------------------------------------------

TEST_F(SetupWindows, ProgressNeverGoesBackAndThePercentTextsAlternate) {
  toInstallingPage();
  struct Step {
    int index, count, creepTicks;
    double bar;
    const wchar_t* percent;
  };
  // The 100 creep ticks take the bar from 0.45 to 0.65, which is 0.002 a tick. Progress 6/10 gives
  // 0.54 and is ignored. 9/10 gives 0.81, above 0.65, and is taken. 0/10 would go back and is
  // ignored.
  const Step steps[] = {
      {5, 10, 0, 0.45, L"45%"},    // index * 0.9 / count
      {6, 10, 100, 0.65, L"65%"},  // 0.54 is below what the creep reached: the bar stays
      {9, 10, 0, 0.81, L"81%"},
      {0, 10, 0, 0.81, L"81%"},
  };
  std::vector<std::wstring> texts;
  for (const Step& s : steps) {
    for (int i = 0; i < s.creepTicks; ++i) window->onTimeout();
    send(MSG_DECOMPRESS_PROGRESS, s.index, s.count);
    EXPECT_NEAR(window->progressBar()->value, s.bar, 1e-9) << s.index;
    texts.push_back(str(window->percentText()->text()));
    std::wstring bare = texts.back();
    if (!bare.empty() && bare[0] == L' ') bare.erase(0, 1);
    EXPECT_EQ(bare, s.percent) << s.index;
  }
  EXPECT_TRUE(window->progressTimer()->isActive());
  // Consecutive texts differ in the leading space, so a new text always differs from the last even
  // when the number repeats, as 81% does here.
  for (size_t i = 1; i < texts.size(); ++i)
    EXPECT_NE(texts[i][0] == L' ', texts[i - 1][0] == L' ') << i;
  // The creep stops at the top.
  for (int i = 0; i < 200; ++i) window->onTimeout();
  EXPECT_EQ(window->progressBar()->value, 1.0);
}

TEST_F(SetupWindows, FirstTickShowsTheCarouselPictureOnce) {
  toInstallingPage();
  // No picture is shown before the first creep tick.
  EXPECT_TRUE(window->carouselImage()->pixmap().isNull());
  window->onTimeout();
  const QeImage first = window->carouselImage()->pixmap();
  EXPECT_FALSE(first.isNull());
  for (int i = 0; i < 20; ++i) window->onTimeout();
  // An unchanged serial means the same image object: later ticks load no other picture.
  EXPECT_EQ(window->carouselImage()->pixmap().serial(), first.serial());
}

TEST_F(SetupWindows, InstallWithAValidFolderStartsTheExtractionAndFinishStartsTheClient) {
  // The spaces around the path must be trimmed before the path reaches setInstallPath.
  openMain(L"  " + folder + L"app  ");
  window->onNextClicked();
  ASSERT_EQ(window->currentPage(), WQMainWindow::InstallingPage);
  // The close button is disabled while the extraction runs and enabled again on the finish page.
  EXPECT_FALSE(window->closeButton()->isEnabled());
  EXPECT_EQ(control.calls, (std::vector<std::wstring>{L"setInstallPath " + folder + L"app",
                                                      L"startDecompress async"}));
  send(MSG_DECOMPRESS_FINISH);
  EXPECT_EQ(window->currentPage(), WQMainWindow::FinishPage);
  EXPECT_EQ(window->progressBar()->value, 1.0);
  EXPECT_FALSE(window->progressTimer()->isActive());
  EXPECT_TRUE(window->closeButton()->isEnabled());
  control.calls.clear();
  click(window->finishButton());
  // The run box starts checked, so finishing starts the client. The auto-run value is set off
  // either way.
  EXPECT_EQ(control.calls, (std::vector<std::wstring>{L"runApp", L"setAutoRun off"}));
  // The window is hidden, not destroyed: the hwnd still exists.
  EXPECT_FALSE(IsWindowVisible(hwnd));
}

TEST_F(SetupWindows, FinishWithTheBoxClearedOnlyRemovesTheRunValue) {
  toInstallingPage();
  send(MSG_DECOMPRESS_FINISH);
  // One click clears the run box, so finishing must not call runApp.
  click(window->runBox());
  ASSERT_FALSE(window->runBox()->isChecked());
  control.calls.clear();
  // On the finish page the title bar's close button finishes as well.
  click(window->closeButton());
  EXPECT_EQ(control.calls, (std::vector<std::wstring>{L"setAutoRun off"}));
}

// A picture whose pixel data falls short does not load and leaves its button 0 x 0.
TEST_F(SetupWindows, EveryPictureOfTheSetupPackLoadsWhole) {
  // The count is pinned to the pack as compiled in, so adding or dropping a picture needs this
  // number changed.
  ASSERT_EQ(setupPackCount, 31);
  for (int i = 0; i < setupPackCount; ++i) {
    const std::wstring name = toWideChar(setupPackNames[i], -1, CP_UTF8);
    const QeImage image = loadImage(QeUrl(QeString((L"dll:///" + name).c_str())));
    EXPECT_GT(image.size().width, 0) << setupPackNames[i];
    EXPECT_GT(image.size().height, 0) << setupPackNames[i];
  }
}

// Places in the window as the items have them after the layout.
TEST_F(SetupWindows, MinimiseButtonSitsLeftOfCloseAndTheAgreementTextsShareALine) {
  openMain(folder + L"app");
  // Settling lets the layout run before positions are read.
  settle();
  auto at = [](QeGraphicsItem* item) { return item->mapToScene(QePointF(0, 0)); };
  QePushButton* close = window->closeButton();
  QePushButton* minimise = window->minimumButton();
  EXPECT_EQ(minimise->rect().width, 28);
  EXPECT_EQ(minimise->rect().height, 24);
  // The minimise button's right edge sits 6 pixels left of the close button's left edge, on the
  // same top line.
  EXPECT_EQ(at(minimise).x + minimise->rect().width, at(close).x - 6);
  EXPECT_EQ(at(minimise).y, at(close).y);
  QeCheckBox* box = window->agreementBox();
  const double content =
      std::max(box->iconItem()->rect().height, box->textItem()->rect().height);
  // The check box is exactly as tall as the taller of its icon and its caption.
  EXPECT_EQ(box->rect().height, content);
  QeGraphicsSimpleTextItem* caption = box->textItem();
  QeGraphicsSimpleTextItem* link = window->agreementLabel()->textItem();
  const double captionMiddle = at(caption).y + caption->rect().height / 2;
  const double linkMiddle = at(link).y + link->rect().height / 2;
  // The caption's and the link's vertical centres may differ by at most one pixel.
  EXPECT_LE(std::abs(captionMiddle - linkMiddle), 1.0) << captionMiddle << " " << linkMiddle;
}

TEST_F(SetupWindows, AgreementClearedDisablesInstallAndEnterDoesNothing) {
  openMain(folder + L"app");
  // The click on the box may move the focus, so the install button gets it back before Enter is
  // pressed.
  window->focusInstallButton();
  click(window->agreementBox());
  ASSERT_FALSE(window->agreementBox()->isChecked());
  EXPECT_FALSE(window->installButton()->isEnabled());
  // The caption's red channel is 128 while the button is disabled and 255 once it is enabled
  // again.
  EXPECT_EQ(window->installButton()->textItem()->font().color().r, 128);
  window->focusInstallButton();
  pressEnter();
  EXPECT_EQ(window->currentPage(), WQMainWindow::LicencePage);
  // Enter on the disabled button opens no prompt and calls nothing on the controller.
  EXPECT_EQ(window->openPrompt(), nullptr);
  EXPECT_TRUE(control.calls.empty());
  click(window->agreementBox());
  EXPECT_TRUE(window->installButton()->isEnabled());
  EXPECT_EQ(window->installButton()->textItem()->font().color().r, 255);
  window->focusInstallButton();
  pressEnter();
  EXPECT_EQ(window->currentPage(), WQMainWindow::InstallingPage);
}

// The install button keeps the focus when its page is hidden: Enter there is no click.
TEST_F(SetupWindows, EnterOnTheInstallingPageDoesNotSkipToTheFinishPage) {
  toInstallingPage();
  pressEnter();
  EXPECT_EQ(window->currentPage(), WQMainWindow::InstallingPage);
  EXPECT_TRUE(control.calls.empty());
}

TEST_F(SetupWindows, BadFolderGivesPromptZeroAndStaysOnTheLicencePage) {
  // A folder holding a list of the user's own under the install record's name is refused too.
  // A folder of its own: the cases run as parallel processes, each emptying the shared one.
  const std::wstring userList = scratchFolder(L"windows user list");
  ASSERT_TRUE(writeAll(userList + L"install.lst", "notes.txt\r\n"));
  // Refused paths: a '?', a '<', a ':' after the drive, a component made only of spaces, and a
  // folder holding a user's own install.lst.
  for (const std::wstring& path : {std::wstring(L"C:\\a?b\\Tandrel"), std::wstring(L"C:\\a<b"),
                                   std::wstring(L"C:\\x:y"), std::wstring(L"C:\\   \\z"),
                                   userList}) {
    openMain(path);
    window->onNextClicked();
    EXPECT_EQ(promptText(), kBadPathText) << utf8(path);
    EXPECT_EQ(window->currentPage(), WQMainWindow::LicencePage) << utf8(path);
    EXPECT_TRUE(control.calls.empty()) << utf8(path);
    // Each path gets a new window, so the previous one is deleted before openMain replaces the
    // pointer.
    delete window;
    window = nullptr;
  }
}

TEST_F(SetupWindows, BrowsedFolderTooWideForTheEditIsRefused) {
  openMain(folder + L"app");
  // 150 characters: the edit takes 120 width units and drops the rest of the path.
  const std::wstring deep = L"C:\\" + std::wstring(150, L'a');
  window->takeBrowsedFolder(deep);
  // Confirms the edit really cut the path short before the install button is tried.
  ASSERT_LT(window->pathEdit()->text().size(), static_cast<int>(deep.size()));
  window->onNextClicked();
  EXPECT_EQ(promptText(), kBadPathText);
  EXPECT_TRUE(control.calls.empty());
}

TEST_F(SetupWindows, BrowsedFolderGetsTheProductFolderAppended) {
  openMain(folder + L"app");
  window->takeBrowsedFolder(L"C:\\Apps");
  EXPECT_EQ(window->setupPath(), L"C:\\Apps\\Tandrel");
  // A drive root already ends in a backslash, and no second one is added.
  window->takeBrowsedFolder(L"D:\\");
  EXPECT_EQ(str(window->pathEdit()->text()), L"D:\\Tandrel");
}

TEST_F(SetupWindows, TooLittleFreeSpaceGivesPromptOne) {
  openMain(folder + L"app");
  // 0xFFFFFFFF MB exceeds the free space on any disk. Only the first eight characters of the
  // prompt are compared.
  window->setRequiredMB(0xFFFFFFFFu);
  window->onNextClicked();
  EXPECT_EQ(promptText().substr(0, 8), L"\x8bfb\x5199\x78c1\x76d8\x53d1\x751f\x9519\x8bef");
  EXPECT_EQ(window->currentPage(), WQMainWindow::LicencePage);
  EXPECT_TRUE(control.calls.empty());
}

TEST_F(SetupWindows, ClientRunningContinueEndsTheClientAndCancelStopsTheRun) {
  toInstallingPage();
  // The Ok answer ends the client and closes the prompt. Cancel on a second prompt stops the
  // extraction and ends the loop, which quitSeen records.
  send(MSG_WQ_RUNNING);
  QeMessageBox* box = window->openPrompt();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(str(box->button(QeMessageBox::Ok)->textItem()->text()), kContinue);
  click(box->button(QeMessageBox::Ok));
  EXPECT_EQ(control.calls, std::vector<std::wstring>{L"forceQuit"});
  EXPECT_EQ(window->openPrompt(), nullptr);
  control.calls.clear();
  send(MSG_WQ_RUNNING);
  box = window->openPrompt();
  ASSERT_NE(box, nullptr);
  click(box->button(QeMessageBox::Cancel));
  EXPECT_EQ(control.calls, std::vector<std::wstring>{L"stopDecompress"});
  EXPECT_TRUE(quitSeen);
}

TEST_F(SetupWindows, RetryMessageStopsTheCreepAndShowsTheExtractionFailure) {
  toInstallingPage();
  // Progress starts the creep timer, and the retry message must stop it.
  send(MSG_DECOMPRESS_PROGRESS, 1, 10);
  ASSERT_TRUE(window->progressTimer()->isActive());
  send(MSG_RETRY_DECOMPRESS);
  EXPECT_FALSE(window->progressTimer()->isActive());
  EXPECT_EQ(promptText(), L"\x89e3\x538b\x6587\x4ef6\x5931\x8d25");  // 解压文件失败
}

TEST_F(SetupWindows, EnterOnTheFinishPageFinishes) {
  toInstallingPage();
  send(MSG_DECOMPRESS_FINISH);
  pressEnter();
  // Enter on the finish page acts like the finish button with the run box checked.
  EXPECT_EQ(control.calls, (std::vector<std::wstring>{L"runApp", L"setAutoRun off"}));
}

TEST_F(SetupWindows, FailedExtractionAsksOnlyForOkWhichClosesTheWindow) {
  toInstallingPage();
  // Only Ok is offered: Cancel is hidden and the box's close button is disabled. Ok destroys the
  // window.
  send(MSG_QUIT_SETUP);
  QeMessageBox* box = window->openPrompt();
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->button(QeMessageBox::Cancel)->isVisible());
  EXPECT_FALSE(box->button(QeMessageBox::Close)->isEnabled());
  click(box->button(QeMessageBox::Ok));
  EXPECT_EQ(window->winId(), nullptr);
}

TEST_F(SetupWindows, ResizingRestoresTheWindowSize) {
  openMain(folder + L"app");
  // A larger and a smaller size both come back to the fixed 570 x 410 outer size.
  for (const SIZE& s : {SIZE{800, 600}, SIZE{300, 200}}) {
    SetWindowPos(hwnd, nullptr, 0, 0, s.cx, s.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    settle();
    RECT r = {};
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.right - r.left, 570) << s.cx;
    EXPECT_EQ(r.bottom - r.top, 410) << s.cx;
  }
}

TEST_F(SetupWindows, AltF4AsksOnTheLicencePageOnly) {
  openMain(folder + L"app");
  // Bit 29 of lParam is the context code, set when Alt is held, so this reads as Alt+F4.
  PostMessageW(hwnd, WM_SYSKEYDOWN, VK_F4, 1 | (1 << 29));
  settle();
  EXPECT_EQ(promptText(), kAskQuitText);
  EXPECT_NE(window->winId(), nullptr);
  // "取消" closes the box and nothing else.
  ASSERT_NE(window->openPrompt(), nullptr);
  click(window->openPrompt()->button(QeMessageBox::Cancel));
  EXPECT_EQ(window->openPrompt(), nullptr);
  EXPECT_NE(window->winId(), nullptr);
  delete window;
  window = nullptr;
  toInstallingPage();
  // On the installing page, neither the system close command nor Alt+F4 opens a prompt, closes the
  // window or calls the controller.
  send(WM_SYSCOMMAND, SC_CLOSE, 0);
  PostMessageW(hwnd, WM_SYSKEYDOWN, VK_F4, 1 | (1 << 29));
  settle();
  EXPECT_EQ(window->openPrompt(), nullptr);
  EXPECT_NE(window->winId(), nullptr);
  EXPECT_TRUE(control.calls.empty());
}

TEST_F(SetupWindows, QuitPromptOkOnTheLicencePageClosesTheWindow) {
  openMain(folder + L"app");
  // On the licence page the close button asks first. Ok destroys the window without any controller
  // call.
  click(window->closeButton());
  ASSERT_EQ(promptText(), kAskQuitText);
  ASSERT_NE(window->openPrompt(), nullptr);
  click(window->openPrompt()->button(QeMessageBox::Ok));
  EXPECT_EQ(window->winId(), nullptr);
  EXPECT_TRUE(control.calls.empty());
}

TEST_F(SetupWindows, LicenceLinkTogglesTheScrollingLicence) {
  openMain(folder + L"app");
  EXPECT_FALSE(window->licencePanel()->isVisible());
  // Each click on the agreement link toggles the licence panel.
  click(window->agreementLabel());
  EXPECT_TRUE(window->licencePanel()->isVisible());
  // The agreement is longer than its frame, wrapped to the column.
  EXPECT_GT(window->licenceText()->rect().height, 280);
  EXPECT_GT(window->licenceText()->text().size(), 1000);
  click(window->agreementLabel());
  EXPECT_FALSE(window->licencePanel()->isVisible());
}

}  // namespace
