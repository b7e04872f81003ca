// The uninstaller's windows in-process on Wine's null graphics driver: the prompt's two forms,
// Enter and the buttons, the progress window's bar, percent text, file list and finish page,
// all driven through the bridge and posted input as the workers and the user drive them.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "../../../gui/tests/item/pump.h"
#include "qegui/QeApplication.h"
#include "qegui/QeEventSignalDispatch.h"
#include "qegui/QeEventsMore.h"
#include "qegui/QeReceiverAnchor.h"
#include "qegui/QeMetaClass.h"
#include "qegui/QePositioner.h"
#include "qegui/QeProgressBar.h"
#include "qegui/QePushButton.h"
#include "qegui/QeScrollArea.h"
#include "qegui/QeSimpleItems.h"
#include "qegui/QeTimer.h"
#include "uninstall_main_window.h"
#include "uninstall_prompt_window.h"
#include "setup/uninstall_control.h"
#include "setup/uninstall_refusal.h"
#include "setup/uninstall_ui.h"
#include "test_util.h"

// Live allocations of the global heap, to see that progress payloads are freed.
static std::atomic<long> liveAllocations{0};
void* operator new(size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  ++liveAllocations;
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  --liveAllocations;
  std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

using uninstaller::WQMainWindow;

std::wstring text(QeGraphicsSimpleTextItem* item) { return item->text().c_str(); }

class CountingControl : public IUninstallControl {
 public:
  void onConfirm() override { ++confirms; }
  int confirms = 0;
};

class UninstallWindows : public ::testing::Test, public QeReceiverAnchor {
 protected:
  static constexpr UINT kMarker = WM_USER + 300;
  bool markerSeen = false;
  void SetUp() override {
    app = new QeApplication();
    ui = new WQUninstallUI();
    ui->setListener(&control);
  }
  void TearDown() override {
    delete ui;
    delete app;
  }
  // Waits until every message posted to the window before now has been handled: a private
  // message posted last reaches the window as a window event.
  void settle(QeFrameWindow* w) {
    markerSeen = false;
    w->signalDispatch()->connect(QeWindowEvent::staticMetaClass(), this,
                                 &UninstallWindows::windowEvent);
    PostMessageW(w->winId(), kMarker, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return markerSeen; }, 10000));
    w->signalDispatch()->disconnect(this);
  }
  void windowEvent(QeGraphicsItem*, QeEvent* e) {
    if (static_cast<QeWindowEvent*>(e)->message == kMarker) markerSeen = true;
  }
  static POINT centre(QeGraphicsItem* item) {
    const QeRectF r = item->sceneRect();
    return POINT{static_cast<LONG>(r.x + r.width / 2), static_cast<LONG>(r.y + r.height / 2)};
  }
  void click(HWND hwnd, QeGraphicsItem* item) {
    const POINT p = centre(item);
    PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }
  static void pressEnter(HWND hwnd) {
    PostMessageW(hwnd, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    PostMessageW(hwnd, WM_KEYUP, VK_RETURN, 0xC01C0001);
  }
  static SIZE windowSize(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
  }
  WQPromptWindow* showPrompt() {
    ui->showPrompt();
    EXPECT_NE(ui->prompt()->winId(), nullptr);
    return ui->prompt();
  }
  WQMainWindow* showMain() {
    ui->showMainWindow();
    EXPECT_NE(ui->mainWindow()->winId(), nullptr);
    return ui->mainWindow();
  }
  // n progress steps as the cleaner reports them: paths "p1".."pn", index i of count 200.
  void report(int first, int last) {
    for (int i = first; i <= last; ++i) ui->onProgress(L"p" + std::to_wstring(i), i, 200);
    settle(ui->mainWindow());
  }

  QeApplication* app = nullptr;
  WQUninstallUI* ui = nullptr;
  CountingControl control;
};

// --- the prompt ------------------------------------------------------------------------------

TEST_F(UninstallWindows, PromptAsksForConfirmationWithItsNamedItemsAndHiddenHints) {
  WQPromptWindow* prompt = showPrompt();
  HWND hwnd = prompt->winId();
  EXPECT_TRUE(IsWindowVisible(hwnd));
  wchar_t title[32] = {};
  GetWindowTextW(hwnd, title, 32);
  EXPECT_STREQ(title, L"岚铃助手卸载");
  EXPECT_EQ(prompt->accessibleName(), QeString(L"UninstPromptWindow"));
  EXPECT_EQ(prompt->metaObject()->name(), QeString(L"WQPromptWindow"));
  EXPECT_EQ(prompt->mode(), WQPromptWindow::ConfirmMode);
  EXPECT_EQ(text(prompt->messageText()), L"确定卸载岚铃助手吗？");
  EXPECT_EQ(prompt->messageText()->accessibleName(), QeString(L"uninstallLabel"));
  EXPECT_FALSE(prompt->retryLabel()->isVisible());
  EXPECT_FALSE(prompt->retryLabel1()->isVisible());
  EXPECT_EQ(text(prompt->confirmButton()->textItem()), L"卸载");
  EXPECT_EQ(prompt->confirmButton()->accessibleName(), QeString(L"okButton"));
  EXPECT_EQ(text(prompt->cancelButton()->textItem()), L"取消");
  EXPECT_EQ(windowSize(hwnd).cx, WQPromptWindow::kWidth);
  EXPECT_EQ(windowSize(hwnd).cy, WQPromptWindow::kHeight);
  // The confirm button sits left of the cancel button on one line, both 70 x 26.
  const QeRectF ok = prompt->confirmButton()->sceneRect();
  const QeRectF cancel = prompt->cancelButton()->sceneRect();
  EXPECT_EQ(ok.width, 70);
  EXPECT_EQ(ok.height, 26);
  EXPECT_EQ(ok.y, cancel.y);
  EXPECT_EQ(ok.x + ok.width + 10, cancel.x);
}

TEST_F(UninstallWindows, EnterRightAfterTheShowConfirmsAndHidesThePrompt) {
  HWND hwnd = showPrompt()->winId();
  pressEnter(hwnd);
  ASSERT_TRUE(pumpUntil([&] { return control.confirms == 1; }, 10000));
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_TRUE(IsWindow(hwnd));
}

TEST_F(UninstallWindows, ClientRunningBringsThePromptBackWithRetryAndEnterRetries) {
  WQPromptWindow* prompt = showPrompt();
  HWND hwnd = prompt->winId();
  click(hwnd, prompt->confirmButton());
  ASSERT_TRUE(pumpUntil([&] { return control.confirms == 1; }, 10000));
  ASSERT_FALSE(IsWindowVisible(hwnd));

  ui->showClientRunning();  // what the check worker reports
  ASSERT_TRUE(pumpUntil([&] { return IsWindowVisible(hwnd) != FALSE; }, 10000));
  EXPECT_EQ(prompt->mode(), WQPromptWindow::ClientRunningMode);
  EXPECT_EQ(text(prompt->messageText()), L"检测到岚铃助手正在运行");
  EXPECT_EQ(text(prompt->confirmButton()->textItem()), L"重试");
  EXPECT_TRUE(prompt->retryLabel()->isVisible());
  EXPECT_EQ(text(prompt->retryLabel()), L"请关闭岚铃助手，并单击[重试]");
  EXPECT_TRUE(prompt->retryLabel1()->isVisible());
  EXPECT_EQ(text(prompt->retryLabel1()), L"或者单击[取消]退出卸载");
  // The hints stack below the message, left-aligned with it.
  EXPECT_EQ(prompt->retryLabel()->sceneRect().x, prompt->messageText()->sceneRect().x);
  EXPECT_GE(prompt->retryLabel1()->sceneRect().y,
            prompt->retryLabel()->sceneRect().y + prompt->retryLabel()->sceneRect().height);

  pressEnter(hwnd);
  ASSERT_TRUE(pumpUntil([&] { return control.confirms == 2; }, 10000));
  EXPECT_FALSE(IsWindowVisible(hwnd));
}

TEST_F(UninstallWindows, ARefusalBringsThePromptBackWithTheReasonAndItsButtonOnlyEndsTheLoop) {
  WQPromptWindow* prompt = showPrompt();
  HWND hwnd = prompt->winId();
  const QeRectF cancelPlace = prompt->cancelButton()->sceneRect();
  pressEnter(hwnd);
  ASSERT_TRUE(pumpUntil([&] { return control.confirms == 1; }, 10000));
  ASSERT_FALSE(IsWindowVisible(hwnd));

  ui->showRefusal(UR_LinkInDataFolder);  // what the check worker reports when the copy is refused
  ASSERT_TRUE(pumpUntil([&] { return IsWindowVisible(hwnd) != FALSE; }, 10000));
  EXPECT_EQ(prompt->mode(), WQPromptWindow::RefusedMode);
  EXPECT_EQ(text(prompt->messageText()), L"无法卸载岚铃助手");
  EXPECT_TRUE(prompt->reasonLabel()->isVisible());
  EXPECT_EQ(prompt->reasonLabel()->accessibleName(), QeString(L"reasonLabel"));
  EXPECT_EQ(text(prompt->reasonLabel()), L"数据文件夹中的临时卸载目录是链接\n未做任何更改。");
  EXPECT_EQ(prompt->reasonLabel()->sceneRect().x, prompt->messageText()->sceneRect().x);
  EXPECT_FALSE(prompt->retryLabel()->isVisible());
  EXPECT_FALSE(prompt->retryLabel1()->isVisible());
  // Nothing is left to cancel: the one button, "OK", stands where the cancel button was.
  EXPECT_FALSE(prompt->cancelButton()->isVisible());
  EXPECT_EQ(text(prompt->confirmButton()->textItem()), L"确定");
  EXPECT_EQ(prompt->confirmButton()->sceneRect().x, cancelPlace.x);

  pressEnter(hwnd);
  ASSERT_TRUE(pumpUntil([&] { return !IsWindow(hwnd); }, 10000));
  EXPECT_TRUE(app->windows().isEmpty());
  EXPECT_EQ(control.confirms, 1);  // the removal is not asked for again
}

TEST_F(UninstallWindows, ARefusalBeforeAnyPromptOpensItWithItsOwnReason) {
  struct { int reason; const wchar_t* text; } cases[] = {
      {UR_NotProductFolder, L"此文件夹中没有安装岚铃助手\n未做任何更改。"},
      {-99, L"卸载程序无法继续\n未做任何更改。"},
  };
  for (const auto& c : cases) {
    delete ui;
    ui = new WQUninstallUI();
    ui->setListener(&control);
    ui->showRefusal(c.reason);  // on the GUI thread, as the first stage's start refuses
    WQPromptWindow* prompt = ui->prompt();
    ASSERT_NE(prompt, nullptr) << c.reason;
    HWND hwnd = prompt->winId();
    ASSERT_TRUE(IsWindowVisible(hwnd)) << c.reason;
    EXPECT_EQ(text(prompt->messageText()), L"无法卸载岚铃助手") << c.reason;
    EXPECT_EQ(text(prompt->reasonLabel()), c.text) << c.reason;
    click(hwnd, prompt->closeButton());
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(hwnd); }, 10000)) << c.reason;
    EXPECT_EQ(control.confirms, 0) << c.reason;
  }
}

// The second stage ("-delete -path") refuses the folder the first stage handed it: a link was
// planted on its way in between (the fixture's record_self is a link to an install), or it holds
// no product. Instead of closing without a word it opens the first stage's prompt with the
// reason, never its progress window, and the prompt's one button ends the loop.
TEST_F(UninstallWindows, ARefusedSecondStageShowsTheReasonInsteadOfClosingWithoutAWord) {
  const std::wstring links = L"C:\\uninstall_links\\";
  ASSERT_TRUE(isLinkAttributes(GetFileAttributesW((links + L"record_self").c_str())))
      << "prefix fixture missing";
  const std::wstring mine = scratchFolder(L"second stage not product");
  ASSERT_TRUE(writeAll(mine + L"notes.txt", "mine"));
  struct {
    std::wstring folder;
    const wchar_t* reason;
    std::wstring kept;  // a file in the folder, or behind the link, and its bytes
    const char* bytes;
  } cases[] = {
      {links + L"record_self", L"安装文件夹或其上级文件夹是链接\n未做任何更改。",
       links + L"victim_record_self\\Tandrel.exe", "product\n"},
      {mine, L"此文件夹中没有安装岚铃助手\n未做任何更改。", mine + L"notes.txt", "mine"},
  };
  for (const auto& c : cases) {
    delete ui;
    ui = new WQUninstallUI();
    WQUninstallControl second(ui);
    ASSERT_TRUE(second.uninstall(L"uninstall.exe -delete -path \"" + c.folder + L"\""))
        << "the loop would not run to show the refusal: " << utf8(c.folder);
    WQPromptWindow* prompt = ui->prompt();
    ASSERT_NE(prompt, nullptr) << utf8(c.folder);
    HWND hwnd = prompt->winId();
    ASSERT_TRUE(IsWindowVisible(hwnd)) << utf8(c.folder);
    EXPECT_EQ(prompt->mode(), WQPromptWindow::RefusedMode);
    EXPECT_EQ(text(prompt->messageText()), L"无法卸载岚铃助手");
    EXPECT_EQ(text(prompt->reasonLabel()), c.reason) << utf8(c.folder);
    EXPECT_FALSE(prompt->cancelButton()->isVisible());
    EXPECT_EQ(text(prompt->confirmButton()->textItem()), L"确定");
    EXPECT_EQ(ui->mainWindow(), nullptr);

    pressEnter(hwnd);
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(hwnd); }, 10000)) << utf8(c.folder);
    EXPECT_TRUE(app->windows().isEmpty());
    EXPECT_EQ(ui->mainWindow(), nullptr);
    EXPECT_EQ(readAll(c.kept), c.bytes) << utf8(c.kept);
  }
}

TEST_F(UninstallWindows, CancelCloseAndTheCheckPassingEachCloseThePromptAndEndTheLoop) {
  enum How { Cancel, CloseButton, CheckPassed };
  for (How how : {Cancel, CloseButton, CheckPassed}) {
    delete ui;
    ui = new WQUninstallUI();
    ui->setListener(&control);
    WQPromptWindow* prompt = showPrompt();
    HWND hwnd = prompt->winId();
    if (how == Cancel) click(hwnd, prompt->cancelButton());
    if (how == CloseButton) click(hwnd, prompt->closeButton());
    if (how == CheckPassed) ui->closePrompt();
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(hwnd); }, 10000)) << how;
    EXPECT_EQ(prompt->winId(), nullptr) << how;
    // The prompt was the program's only window: with it gone the loop ends.
    EXPECT_TRUE(app->windows().isEmpty()) << how;
    EXPECT_EQ(control.confirms, 0) << how;
  }
}

TEST_F(UninstallWindows, BothWindowsKeepTheirSizeWhenResized) {
  struct Case {
    QeFrameWindow* window;
    int width, height;
  } cases[] = {{showPrompt(), WQPromptWindow::kWidth, WQPromptWindow::kHeight},
               {showMain(), WQMainWindow::kWidth, WQMainWindow::kHeight}};
  for (const Case& c : cases) {
    HWND hwnd = c.window->winId();
    SetWindowPos(hwnd, nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    settle(c.window);
    EXPECT_EQ(windowSize(hwnd).cx, c.width);
    EXPECT_EQ(windowSize(hwnd).cy, c.height);
  }
}

// --- the progress window ---------------------------------------------------------------------

TEST_F(UninstallWindows, ProgressWindowIsTheUninstallersOwnClassUnderTheSharedName) {
  WQMainWindow* w = showMain();
  EXPECT_EQ(w->metaObject()->name(), QeString(L"WQMainWindow"));
  EXPECT_EQ(w->metaObject()->id(), static_cast<int32_t>('WCWW'));
  EXPECT_EQ(w->accessibleName(), QeString(L"UninstMainWindow"));
  EXPECT_TRUE(w->progressPage()->isVisible());
  EXPECT_FALSE(w->finishPage()->isVisible());
  EXPECT_FALSE(w->closeButton()->isEnabled());
  EXPECT_EQ(text(w->percentText()), L"0%");
  EXPECT_TRUE(w->timer()->isActive());
  EXPECT_EQ(w->timer()->interval(), WQMainWindow::kTickMs);
  EXPECT_EQ(w->fileList()->accessibleName(), QeString(L"contentArea"));
  EXPECT_GT(w->progressBar()->rect().width, 400);
  EXPECT_GT(w->progressBar()->rect().height, 0);
}

TEST_F(UninstallWindows, WithoutReportsTheBarIsFullAfterAHundredTicksWhileTheTextStaysAtZero) {
  WQMainWindow* w = showMain();
  const int id = w->timer()->id();
  for (int i = 0; i < 99; ++i) QeTimerService::instance().fire(id);
  EXPECT_LT(w->progressBar()->value, 1.0);
  QeTimerService::instance().fire(id);
  EXPECT_NEAR(w->progressBar()->value, 1.0, 1e-9);
  for (int i = 0; i < 5; ++i) QeTimerService::instance().fire(id);
  EXPECT_EQ(w->progressBar()->value, 1.0);
  EXPECT_EQ(text(w->percentText()), L"0%");
  // The fill spans the whole bar.
  EXPECT_EQ(w->progressBar()->fillItem()->rect().width, w->progressBar()->rect().width);
}

TEST_F(UninstallWindows, ReportsNeverLowerTheBarAndThePercentTextAlternatesItsForm) {
  WQMainWindow* w = showMain();
  const int id = w->timer()->id();
  for (int i = 0; i < 30; ++i) QeTimerService::instance().fire(id);  // the bar at 0.30
  w->timer()->stop();  // no real tick while the reports are handled
  report(1, 1);                                                      // 1 / 200
  EXPECT_NEAR(w->progressBar()->value, 0.30, 1e-9);
  EXPECT_EQ(text(w->percentText()), L"30%");
  report(2, 2);
  EXPECT_EQ(text(w->percentText()), L" 30%");
  report(100, 100);  // 0.5 is ahead of the bar
  EXPECT_NEAR(w->progressBar()->value, 0.5, 1e-9);
  EXPECT_EQ(text(w->percentText()), L"50%");
  report(260, 260);  // a folder of more than 200 files: the bar stays full
  EXPECT_EQ(w->progressBar()->value, 1.0);
  EXPECT_EQ(text(w->percentText()), L" 100%");
}

TEST_F(UninstallWindows, FourHundredAndOnePathsKeepTwoHundredItemsWithTheLatestPairLast) {
  WQMainWindow* w = showMain();
  report(1, 401);
  const auto& items = w->fileColumn()->children();
  ASSERT_EQ(items.size(), WQMainWindow::kMaxListItems);
  auto at = [&](int i) { return text(static_cast<QeGraphicsSimpleTextItem*>(items[i])); };
  EXPECT_EQ(at(0), L"p1\np2");
  EXPECT_EQ(at(198), L"p397\np398");
  EXPECT_EQ(at(199), L"p399\np400");
  EXPECT_EQ(w->pendingNames(), QeString(L"p401"));
  // The column stacks the items.
  EXPECT_GT(items[1]->pos().y, items[0]->pos().y);
  EXPECT_GE(items[1]->pos().y, items[0]->pos().y + items[0]->rect().height);
  report(402, 403);
  EXPECT_EQ(at(199), L"p401\np402");
  EXPECT_EQ(w->pendingNames(), QeString(L"p403"));
}

TEST_F(UninstallWindows, LongPathsWrapWithinTheListLessTenPixels) {
  WQMainWindow* w = showMain();
  const std::wstring longPath = L"C:\\Program Files\\ZAVire\\Tandrel\\" + std::wstring(120, L'x');
  ui->onProgress(L"short", 1, 200);
  ui->onProgress(L"pair", 2, 200);
  ui->onProgress(longPath, 3, 200);
  ui->onProgress(longPath, 4, 200);
  settle(w);
  const auto& items = w->fileColumn()->children();
  ASSERT_EQ(items.size(), 2);
  const double limit = w->fileList()->rect().width - 10;
  EXPECT_LE(items[1]->rect().width, limit + 1);
  // Two wrapped paths take more than twice the height of the two short ones.
  EXPECT_GT(items[1]->rect().height, 2 * items[0]->rect().height);
}

TEST_F(UninstallWindows, FinishFlushesAnOddPathFillsTheBarAndShowsTheFinishPage) {
  WQMainWindow* w = showMain();
  report(1, 3);
  ASSERT_EQ(w->fileColumn()->children().size(), 1);
  ui->onCleanFinish(true);
  settle(w);
  const auto& items = w->fileColumn()->children();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(text(static_cast<QeGraphicsSimpleTextItem*>(items[1])), L"p3");
  EXPECT_TRUE(w->pendingNames().isEmpty());
  EXPECT_EQ(w->progressBar()->value, 1.0);
  EXPECT_FALSE(w->timer()->isActive());
  EXPECT_FALSE(w->progressPage()->isVisible());
  EXPECT_TRUE(w->finishPage()->isVisible());
  EXPECT_TRUE(w->closeButton()->isEnabled());
  EXPECT_EQ(text(w->finishButton()->textItem()), L"完成");
  EXPECT_EQ(text(w->finishTitle()), L"卸载已完成！");
  // Further ticks change nothing.
  QeTimerService::instance().fire(w->timer()->id());
  EXPECT_EQ(w->progressBar()->value, 1.0);
}

TEST_F(UninstallWindows, AFinishWithProductFilesLeftNeverSaysTheRemovalIsDone) {
  WQMainWindow* w = showMain();
  ui->onCleanFinish(false);
  settle(w);
  EXPECT_TRUE(w->finishPage()->isVisible());
  EXPECT_EQ(text(w->finishTitle()), L"部分文件未能删除！");
}

TEST_F(UninstallWindows, TheCloseButtonWorksOnlyOnTheFinishPageAndFinishEndsTheLoop) {
  for (bool viaFinishButton : {false, true}) {
    delete ui;
    ui = new WQUninstallUI();
    WQMainWindow* w = showMain();
    HWND hwnd = w->winId();
    click(hwnd, w->closeButton());
    settle(w);
    ASSERT_TRUE(IsWindow(hwnd)) << "closed while deleting";
    ui->onCleanFinish(true);
    settle(w);
    click(hwnd, viaFinishButton ? static_cast<QeGraphicsItem*>(w->finishButton())
                                : w->closeButton());
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(hwnd); }, 10000)) << viaFinishButton;
    EXPECT_TRUE(app->windows().isEmpty());
  }
}

TEST_F(UninstallWindows, ProgressPayloadsAreFreedWhetherOrNotTheWindowTakesThem) {
  // Posted and handled: the window frees both objects.
  WQMainWindow* w = showMain();
  report(1, 1);
  long before = liveAllocations.load();
  report(2, 201);
  EXPECT_LT(liveAllocations.load() - before, 50);  // the window's own strings live in its pool
  // No native window to post to: the bridge frees them itself.
  w->close();
  before = liveAllocations.load();
  for (int i = 0; i < 1000; ++i) ui->onProgress(L"lost", i, 200);
  EXPECT_LT(liveAllocations.load() - before, 50);
}

}  // namespace
