// The native window and its adapter: window messages in, events out, painting and presenting.
#include "window_fixture.h"

#include "qegui/QeDebug.h"
#include "qegui/QePainter.h"
#include "qegui/QeSimpleItems.h"
#include "qegui/QeResourceLib.h"

// SetUp points this at the running test's log and TearDown resets it, so the static recorder,
// which has no fixture object, writes into the current test's list.
std::vector<std::string>* WindowFixture::log_ = nullptr;

extern const int qeWindowTestPackCount;
extern const char* const qeWindowTestPackNames[];
extern const unsigned int qeWindowTestPackSizes[];
extern const unsigned char qeWindowTestPackData[];

// Each test builds a new QeApplication, but the static flag lets only the first SetUp register the
// embedded pack; later calls return at once.
void WindowFixture::registerPictures() {
  static bool done = false;
  if (done) return;
  done = true;
  registerEmbeddedPack(qeWindowTestPackCount, qeWindowTestPackNames, qeWindowTestPackData,
                       qeWindowTestPackSizes);
}

namespace {

class NativeWindow : public WindowFixture {};

// Accepts only WM_USER + 5 and answers 77 plus wParam, so a sender passing 3 gets 80. Any other
// message stays unaccepted and SendMessageW returns 0.
void answerUserMessage(QeViewLink*, QeEvent* e) {
  auto* w = static_cast<QeWindowEvent*>(e);
  if (w->message != WM_USER + 5) return;
  w->result = 77 + static_cast<intptr_t>(w->wParam);
  w->setAccepted(true);
}

TEST_F(NativeWindow, UserMessagesReturnTheAcceptedEventsResult) {
  viewHandler->setCallback(QeWindowEvent::staticMetaClass(), &answerUserMessage);
  EXPECT_EQ(SendMessageW(hwnd, WM_USER + 5, 3, 0), 80);
  EXPECT_EQ(SendMessageW(hwnd, WM_USER + 6, 3, 0), 0);  // nobody accepts
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  // The class name, the layered extended style and a class cursor of 0 are read back from the
  // native window itself.
  EXPECT_STREQ(name, L"QUI_HOST_WINDOW");
  EXPECT_TRUE(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED);
  EXPECT_EQ(GetClassLongPtrW(hwnd, GCLP_HCURSOR), 0);
}

TEST_F(NativeWindow, CommandsAnswerOnlyWhenAcceptedAndMovesReportTheWindowRectangle) {
  // Callbacks are plain function pointers, so these captureless lambdas pass their results out
  // through function-local statics.
  static QeRect moved;
  viewHandler->setCallback(QeWinCommandEvent::staticMetaClass(), [](QeViewLink*, QeEvent* e) {
    auto* c = static_cast<QeWinCommandEvent*>(e);
    // Only command 7 is accepted, with result 1234; command 8 is left to the default procedure.
    if (c->wParam != 7) return;
    c->result = 1234;
    c->setAccepted(true);
  });
  viewHandler->setCallback(QeMoveEvent::staticMetaClass(), [](QeViewLink*, QeEvent* e) {
    moved = static_cast<QeMoveEvent*>(e)->windowRect;
  });
  EXPECT_EQ(SendMessageW(hwnd, WM_COMMAND, 7, 0), 1234);
  EXPECT_EQ(SendMessageW(hwnd, WM_COMMAND, 8, 0), 0);  // left to the default procedure
  // The lParam halves are read as signed, so x stays -40. The rectangle keeps the window's 200x100
  // size: right = -40+200-1 = 159, bottom = 30+100-1 = 129.
  SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(-40, 30));
  EXPECT_EQ(moved, QeRect(-40, 30, 159, 129));  // 200 x 100 from the signed position
}

TEST_F(NativeWindow, ShowingTellsTheViewWithTheShowCommand) {
  static int shown = -1;
  viewHandler->setCallback(QeWinOnShowEvent::staticMetaClass(), [](QeViewLink*, QeEvent* e) {
    shown = static_cast<QeWinOnShowEvent*>(e)->shown;
  });
  // Showing again with SW_HIDE reports that command to the view and hides the existing native
  // window instead of creating a new one; its width stays 200, from 100..299.
  view->show(SW_HIDE, QeRect(100, 100, 299, 199));
  EXPECT_EQ(shown, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_EQ(view->window()->winId(), hwnd);  // the same native window
  RECT r;
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.right - r.left, 200);
}

TEST_F(NativeWindow, HitTestsDefaultToTheCaptionAndTakeTheEventsAnswer) {
  // A bare QeWindow with no view handler answers WM_NCHITTEST with HTCAPTION.
  QeWindow bare;
  bare.show(SW_HIDE, QeRect(0, 0, 49, 49));
  ASSERT_NE(bare.winId(), nullptr);
  EXPECT_EQ(SendMessageW(bare.winId(), WM_NCHITTEST, 0, MAKELPARAM(10, 10)), HTCAPTION);
  // With a view nobody answers: still the caption.
  EXPECT_EQ(SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(150, 150)), HTCAPTION);
  viewHandler->setCallback(QeNcHitTestEvent::staticMetaClass(), [](QeViewLink*, QeEvent* e) {
    auto* h = static_cast<QeNcHitTestEvent*>(e);
    // The client position of a screen point left of and above the window.
    h->result = (h->windowPos == QePoint(-110, -120)) ? HTCLIENT : HTNOWHERE;
    h->setAccepted(true);
  });
  // The screen point (-10,-20) minus the window's top-left corner (100,100) gives (-110,-120),
  // which the callback accepts as HTCLIENT.
  EXPECT_EQ(SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(-10, -20)), HTCLIENT);
  bare.destroy();
}

TEST_F(NativeWindow, MaximisedWindowsCoverTheWorkAreaWithTwoPixelsToSpare) {
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  MINMAXINFO mm = {};
  // The message is handled (returns 0) and grows the work area by 2 pixels on every side. For
  // example, a 1920x1040 work area at the origin gives ptMaxSize 1924x1044 at (-2,-2), and the
  // largest tracking size matches.
  EXPECT_EQ(SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm)), 0);
  EXPECT_EQ(mm.ptMaxSize.x, work.right - work.left + 4);
  EXPECT_EQ(mm.ptMaxSize.y, work.bottom - work.top + 4);
  EXPECT_EQ(mm.ptMaxTrackSize.x, mm.ptMaxSize.x);
  EXPECT_EQ(mm.ptMaxPosition.x, work.left - 2);
  EXPECT_EQ(mm.ptMaxPosition.y, work.top - 2);
}

TEST_F(NativeWindow, DoubleClicksFollowTheirButtonsRules) {
  recordAtView({QeMouseDownEvent::staticMetaClass(), QeMouseDbClickEvent::staticMetaClass(),
                QeMouseUpEvent::staticMetaClass()});
  struct Case {
    UINT message;
    std::vector<std::string> expected;
  } cases[] = {
      {WM_LBUTTONDBLCLK, {"view:QeMouseDbClickEvent", "view:QeMouseDownEvent"}},
      {WM_RBUTTONDBLCLK, {"view:QeMouseDownEvent"}},
      {WM_MBUTTONDBLCLK, {"view:QeMouseDbClickEvent"}},
  };
  for (const Case& c : cases) {
    log.clear();
    SendMessageW(hwnd, c.message, 0, MAKELPARAM(20, 20));
    EXPECT_EQ(log, c.expected) << c.message;
    // A press takes capture, so it is released between cases and each message starts without
    // capture.
    ReleaseCapture();
  }
}

TEST_F(NativeWindow, EveryPressCapturesAndEveryReleaseLetsGoEvenOutsideTheWindow) {
  recordAtView({QeMouseUpEvent::staticMetaClass()});
  const UINT pairs[][2] = {{WM_LBUTTONDOWN, WM_LBUTTONUP},
                           {WM_RBUTTONDOWN, WM_RBUTTONUP},
                           {WM_MBUTTONDOWN, WM_MBUTTONUP}};
  for (const auto& p : pairs) {
    log.clear();
    SendMessageW(hwnd, p[0], 0, MAKELPARAM(20, 20));
    EXPECT_EQ(GetCapture(), hwnd) << p[0];
    // (-30,500) lies outside the 200x100 client area, yet the release still ends capture and still
    // reaches the view as a mouse-up.
    SendMessageW(hwnd, p[1], 0, MAKELPARAM(-30, 500));  // outside the client area
    EXPECT_EQ(GetCapture(), nullptr) << p[1];
    EXPECT_EQ(log, (std::vector<std::string>{"view:QeMouseUpEvent"}));
  }
}

TEST_F(NativeWindow, MovesCarryTheirDeltaAndANonClientVisitIsReported) {
  static QePoint delta;
  viewHandler->setCallback(QeMouseMoveEvent::staticMetaClass(), [](QeViewLink*, QeEvent* e) {
    // delta is measured from the previous move: (15,12) minus (10,10) gives (5,2).
    delta = static_cast<QeMouseMoveEvent*>(e)->delta;
    // The static fixture recorder also logs the move, so moves appear in log alongside the
    // recorded QeMouseNcToClientEvent.
    WindowFixture::recordAtView(nullptr, e);
  });
  recordAtView({QeMouseNcToClientEvent::staticMetaClass()});
  SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
  SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(15, 12));
  EXPECT_EQ(delta, QePoint(5, 2));
  log.clear();
  // The non-client move is itself logged as a move. The next client move is preceded by a single
  // QeMouseNcToClientEvent.
  SendMessageW(hwnd, WM_NCMOUSEMOVE, HTBORDER, MAKELPARAM(99, 99));
  SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(16, 12));
  EXPECT_EQ(log, (std::vector<std::string>{"view:QeMouseMoveEvent", "view:QeMouseNcToClientEvent",
                                           "view:QeMouseMoveEvent"}));
}

TEST_F(NativeWindow, ANonClientPressGetsASyntheticReleaseOnTheNextNonClientMove) {
  static std::vector<std::string> seen;
  seen.clear();
  auto note = [](QeViewLink*, QeEvent* e) {
    auto* m = static_cast<QeMouseEvent*>(e);
    seen.push_back(WindowFixture::className(e) + (m->nonClient ? ":nc" : "") + ":" +
                   std::to_string(m->button));
  };
  viewHandler->setCallback(QeMouseDownEvent::staticMetaClass(), note);
  viewHandler->setCallback(QeMouseUpEvent::staticMetaClass(), note);
  viewHandler->setCallback(QeMouseMoveEvent::staticMetaClass(), note);
  // The right press on the border arrives as a non-client press of button 2.
  SendMessageW(hwnd, WM_NCRBUTTONDOWN, HTBORDER, MAKELPARAM(99, 99));
  // The first non-client move after the press is turned into a synthetic release of the same
  // button and is not reported as a move. Only the second move, at (98,99), arrives as a move,
  // with button 0.
  SendMessageW(hwnd, WM_NCMOUSEMOVE, HTBORDER, MAKELPARAM(99, 99));
  SendMessageW(hwnd, WM_NCMOUSEMOVE, HTBORDER, MAKELPARAM(98, 99));
  EXPECT_EQ(seen, (std::vector<std::string>{"QeMouseDownEvent:nc:2", "QeMouseUpEvent:nc:2",
                                            "QeMouseMoveEvent:nc:0"}));
}

TEST_F(NativeWindow, WheelPositionsComeFromSignedScreenCoordinates) {
  static struct {
    QePoint screenPos, windowPos;
    double wheelDelta;
    uint32_t keyState;
  } seen;
  viewHandler->setCallback(QeMouseWheelEvent::staticMetaClass(), [](QeViewLink*, QeEvent* e) {
    auto* w = static_cast<QeMouseWheelEvent*>(e);
    seen = {w->screenPos, w->windowPos, w->wheelDelta, w->keyState};
  });
  RECT wr;
  GetWindowRect(hwnd, &wr);
  // The wheel delta -120 is cast to WORD for the high word and read back signed. The low word
  // carries MK_SHIFT into keyState. The screen point stays negative, and windowPos is that point
  // minus the window's top-left corner.
  SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, static_cast<WORD>(-120)),
               MAKELPARAM(-5, -7));
  EXPECT_EQ(seen.screenPos, QePoint(-5, -7));
  EXPECT_EQ(seen.windowPos, QePoint(-5 - wr.left, -7 - wr.top));
  EXPECT_EQ(seen.wheelDelta, -120);
  EXPECT_EQ(seen.keyState, static_cast<uint32_t>(MK_SHIFT));
}

TEST_F(NativeWindow, WindowTextWithAZeroSizedBufferCopiesNothing) {
  QeGraphicsItem* root = new QeGraphicsItem(nullptr, scene);
  root->setObjectName(QeString(L"root widget"));
  scene->setRoleItem(QeGraphicsScene::RootWidgetRole, root);
  view->window()->setTitle(QeString(L"Title"));
  wchar_t buffer[16];
  for (wchar_t& c : buffer) c = L'x';
  // With a zero-length buffer WM_GETTEXT returns 0 and writes nothing, so the 'x' fill in
  // buffer[0] survives.
  EXPECT_EQ(SendMessageW(hwnd, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 0);
  EXPECT_EQ(buffer[0], L'x');
  // With room the default procedure answers with the native title.
  EXPECT_EQ(SendMessageW(hwnd, WM_GETTEXT, 16, reinterpret_cast<LPARAM>(buffer)), 5);
  EXPECT_STREQ(buffer, L"Title");
}

class Painting : public WindowFixture {
 protected:
  // Every painting test starts with a red 50x40 rectangle at (10,10), covering back-buffer pixels
  // 10..59 by 10..49.
  void SetUp() override {
    WindowFixture::SetUp();
    auto* red = new QeGraphicsRectItem(nullptr, scene);
    red->setGeometry(10, 10, 50, 40);
    red->setColor(QeColor(255, 0, 0));
  }
  bool redAt(int x, int y) { return backBuffer().pixel(x, y) == 0xFFFF0000u; }
};

TEST_F(Painting, TheSceneReachesTheBackBufferAndInvalidationClearsFirst) {
  // Painting arrives through the message loop, so the test pumps until the first frame shows red
  // at (20,20).
  ASSERT_TRUE(pumpUntil([&] { return redAt(20, 20); }, 5000));
  EXPECT_EQ(backBuffer().width(), 200);
  EXPECT_EQ(backBuffer().pixel(80, 80), 0u);
  // invalidate clears the given area of the back buffer immediately: (20,20) reads 0 while
  // (30,30), outside it, keeps its red until the repaint arrives.
  view->window()->invalidate(15, 15, 24, 24);
  EXPECT_EQ(backBuffer().pixel(20, 20), 0u);  // cleared before the repaint
  EXPECT_TRUE(redAt(30, 30));
  ASSERT_TRUE(pumpUntil([&] { return redAt(20, 20); }, 5000));
}

TEST_F(Painting, AMinimisedSizeKeepsTheBackBuffer) {
  ASSERT_TRUE(pumpUntil([&] { return redAt(20, 20); }, 5000));
  // A minimised WM_SIZE of 0x0 is not applied to the back buffer, which keeps its 200x100 size and
  // its content.
  SendMessageW(hwnd, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
  EXPECT_EQ(backBuffer().width(), 200);
  EXPECT_EQ(backBuffer().height(), 100);
  EXPECT_TRUE(redAt(20, 20));
}

// Stays null except while a test points it at a vector, so debug lines emitted at other times are
// dropped.
std::vector<std::string>* g_lines = nullptr;
void captureLine(const QeString& line) {
  if (g_lines) g_lines->push_back(line.toUtf8());
}

TEST_F(Painting, AnExposedRectangleInsideThePendingDirtyOneRepaintsAllOfIt) {
  ASSERT_TRUE(pumpUntil([&] { return redAt(20, 20); }, 5000));
  // The pending dirty rectangle uses inclusive edges: QeRectF(10,10,40,30) becomes (10,10,49,39).
  view->repaintSceneRects(QeVector<QeRectF>{QeRectF(10, 10, 40, 30)});
  EXPECT_EQ(view->dirtyRect(), QeRect(10, 10, 49, 39));
  std::vector<std::string> lines;
  g_lines = &lines;
  QeDebug::Sink old = QeDebug::setSink(&captureLine);
  // Clearing the whole back buffer first means any red read afterwards was drawn by drawViewPort.
  backBuffer().clearRect(QeRect(), true);
  {
    QePainter painter(&backBuffer());
    // Asked to draw only 20..24, drawViewPort finds that area inside the pending dirty rectangle
    // and draws the whole dirty rectangle instead. It logs both rectangles and then clears the
    // pending one, so (12,12) is red while (55,45) stays cleared.
    view->drawViewPort(&painter, QeRectF(20, 20, 5, 5));
  }
  // The previous sink is restored before any assertion, so a failed check cannot leave output
  // going to this test's vector.
  QeDebug::setSink(old);
  g_lines = nullptr;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("QeGraphicsView::drawViewPort hi jack upateRect: ", 0), 0u);
  EXPECT_EQ(lines[1].rfind("20,20,24,24 to 10,10,49,39", 0), 0u);
  EXPECT_TRUE(redAt(12, 12));     // inside the dirty rectangle, outside the exposed one
  EXPECT_FALSE(redAt(55, 45));    // outside both
  EXPECT_TRUE(view->dirtyRect().isNull());
}

class Lifetime : public WindowFixture {};

// Destroys the native window of the scene's first view from inside the item's click handler, while
// the click is still being dispatched.
void destroyOnClick(QeGraphicsItem* item, QeEvent*) {
  auto* scene = static_cast<QeGraphicsScene*>(item->scene());
  scene->views().first()->window()->destroy();
}

TEST_F(Lifetime, AWindowDestroyedByItsOwnClickHandlerEndsTheLoopWithZero) {
  QeGraphicsItem* button = new QeGraphicsItem(nullptr, scene);
  button->setGeometry(10, 10, 50, 30);
  button->setAcceptedMouseButtons(1, true);
  auto* h = new QeItemEventHandler(button);
  h->addCallback(QeMouseClickedEvent::staticMetaClass(), &destroyOnClick);
  button->setEventHandler(h);
  // The messages are posted, not sent, so both are handled inside app->exec(). A press and release
  // at (20,20), inside the button, make a click.
  PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
  PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
  // Once the window is destroyed, exec returns 0, and the capture taken by the press is gone.
  EXPECT_EQ(app->exec(), 0);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(view->window()->winId(), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
  // Shown again, the window gets a new native window.
  view->show(SW_HIDE, QeRect(0, 0, 9, 9));
  EXPECT_NE(view->window()->winId(), nullptr);
}

TEST_F(Lifetime, ImagesHeldByItemsOutliveTheApplicationSafely) {
  auto* pix = new QeGraphicsPixmapItem(nullptr, scene);
  pix->setPixmap(loadImage(QeUrl("dll:///still.png")));
  ASSERT_FALSE(pix->pixmap().isNull());
  // Removed from the owning scene, so deleting the scene does not delete it; the test deletes it
  // after the application is gone.
  scene->removeItem(pix);
  delete view;
  // Nulling view and app makes TearDown's deletes of them do nothing.
  view = nullptr;
  delete app;  // GDI+ shuts down
  app = nullptr;
  // The bitmap went while GDI+ still ran; the item's image is now a null image.
  EXPECT_TRUE(pix->pixmap().isNull());
  delete pix;
}

}  // namespace
