// The frame window: its item tree, the non-client hit-test table, maximising, closing, and the
// title bar, label and image widget that sit in it.
#include "widget_fixture.h"

#include <gdiplus.h>

#include "qegui/QeAnchors.h"
#include "qegui/QeGraphicsScene.h"
#include "qegui/QeGraphicsView.h"
#include "qegui/QeImageWidget.h"
#include "qegui/QeLabel.h"
#include "qegui/QePositioner.h"
#include "qegui/QePushButton.h"
#include "qegui/QeSimpleItems.h"
#include "qegui/QeTitleBar.h"
#include "qegui/QeWindow.h"

namespace {

using FrameWindow = WidgetWindow;

TEST_F(FrameWindow, NeverShownHasNoHandleAndGeometryMovesOnlyTheContentLayer) {
  EXPECT_EQ(window->winId(), nullptr);
  window->setGeometry(7, 9, 300, 200);
  EXPECT_EQ(window->geometry(), QeRect(7, 9, 306, 208));
  EXPECT_EQ(window->fullContentLayer()->geometry(), QeRectF(7, 9, 300, 200));
  // The window widget sits inside the container, inset by the border width.
  EXPECT_EQ(window->sceneRect(), QeRectF(12, 14, 290, 190));
  EXPECT_EQ(window->graphicsScene()->roleItem(QeGraphicsScene::RootWidgetRole), window);
  EXPECT_EQ(window->parentItem(), window->contentContainer());
  EXPECT_EQ(window->objectName(), QeString(L"window"));
  EXPECT_EQ(window->windowTitle(), QeString(L"Tervik Engine"));
  EXPECT_TRUE(window->testAttribute(QeFrameWindow::kResizable));
}

struct HitCase {
  bool resizable;
  int x, y;
  LRESULT expected;
  const char* what;
};

TEST_F(FrameWindow, NonClientHitTestFollowsTheMarginsGripAndCaptionWidgets) {
  showWindow();
  // A push button (client area) with a plain item on it, and a plain item on the window.
  QePushButton* button = new QePushButton(window);
  button->setPos(QePointF(100, 100));
  QeGraphicsItem* onButton = new QeGraphicsItem(button);
  onButton->setGeometry(2, 2, 10, 10);
  QeGraphicsItem* plain = new QeGraphicsItem(window);
  plain->setGeometry(300, 300, 40, 40);
  // Client points; the window widget is inset by 5. Window rectangle 640 x 480: w = 639,
  // h = 479 in the inclusive rule.
  const HitCase cases[] = {
      {true, 2, 200, HTLEFT, "2 px inside the left edge"},
      {true, 0, 0, HTTOPLEFT, "top-left corner"},
      {true, 637, 200, HTRIGHT, "right margin"},
      {true, 639, 2, HTTOPRIGHT, "top-right corner"},
      {true, 300, 3, HTTOP, "top margin"},
      {true, 1, 478, HTBOTTOMLEFT, "bottom-left corner"},
      {true, 626, 466, HTBOTTOMRIGHT, "grip, its top-left pixel (14 x 14)"},
      {true, 639, 479, HTBOTTOMRIGHT, "grip, the corner"},
      {true, 625, 478, HTBOTTOM, "just left of the grip"},
      {true, 200, 200, HTCAPTION, "the window widget is caption-type"},
      {true, 105, 105, HTCLIENT, "a push button is client area"},
      {true, 110, 110, HTCLIENT, "a plain item asks its parent, the button"},
      {true, 310, 310, HTCAPTION, "a plain item asks its parent, the window"},
      {false, 2, 200, HTCLIENT, "no resize margins: the shadow area is no widget"},
      {false, 639, 479, HTCLIENT, "no grip"},
      {false, 200, 200, HTCAPTION, "caption-type widget"},
      {false, 105, 105, HTCLIENT, "push button"},
  };
  for (const HitCase& c : cases) {
    window->setAttribute(QeFrameWindow::kResizable, c.resizable);
    EXPECT_EQ(hitTest(c.x, c.y), c.expected) << c.what;
  }
}

TEST_F(FrameWindow, MaximisedAnswersOnlyClientOrCaptionAndDropsShadowAndInset) {
  showWindow();
  QePushButton* button = new QePushButton(window);
  button->setPos(QePointF(100, 100));
  EXPECT_TRUE(window->border()->isVisible());
  EXPECT_EQ(window->contentContainer()->anchors()->leftMargin(), 5);

  window->show(SW_MAXIMIZE);
  settle();
  ASSERT_TRUE(IsZoomed(hwnd));
  EXPECT_FALSE(window->border()->isVisible());
  EXPECT_EQ(window->contentContainer()->anchors()->leftMargin(), 0);
  EXPECT_EQ(window->contentContainer()->pos(), QePointF(0, 0));
  EXPECT_FALSE(window->contentContainer()->testFlag(QeGraphicsItem::kClipsChildren));
  EXPECT_EQ(hitTest(2, 200), HTCAPTION);  // the widget reaches the edge now
  EXPECT_EQ(hitTest(0, 0), HTCAPTION);
  EXPECT_EQ(hitTest(105, 105), HTCLIENT);

  window->show(SW_RESTORE);
  settle();
  EXPECT_TRUE(window->border()->isVisible());
  EXPECT_EQ(window->contentContainer()->anchors()->leftMargin(), 5);
  EXPECT_EQ(window->contentContainer()->pos(), QePointF(5, 5));
  EXPECT_TRUE(window->contentContainer()->testFlag(QeGraphicsItem::kClipsChildren));
  EXPECT_EQ(hitTest(2, 200), HTLEFT);
}

TEST_F(FrameWindow, ShowAppliesTitleGeometryAndDropsResizeStylesWhenNotResizable) {
  window->setWindowTitle(QeString(L"Setup"));
  window->setAttribute(QeFrameWindow::kResizable, false);
  showWindow();
  wchar_t text[32] = {};
  GetWindowTextW(hwnd, text, 32);
  EXPECT_STREQ(text, L"Setup");
  RECT r;
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.right - r.left, 640);
  const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
  // A move reported by the system becomes the window's geometry.
  SetWindowPos(hwnd, nullptr, 60, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  settle();
  EXPECT_EQ(window->geometry(), QeRect(60, 70, 699, 549));
}

TEST_F(FrameWindow, CloseDestroysTheHandleButKeepsTheObject) {
  showWindow();
  window->close();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(window->winId(), nullptr);
  EXPECT_FALSE(window->isVisible());
  // The object still works: a new show makes a new native window.
  window->show(SW_SHOWNOACTIVATE);
  EXPECT_NE(window->winId(), nullptr);
}

TEST_F(FrameWindow, TitleBarButtonsFollowTheResizeAttributeAndCloseCloses) {
  window->setAttribute(QeFrameWindow::kResizable, false);
  QeTitleBar* fixed = new QeTitleBar(window);
  ASSERT_EQ(fixed->window(), window);
  ASSERT_EQ(fixed->buttonRow()->children().size(), 1);
  EXPECT_EQ(fixed->buttonRow()->children()[0]->objectName(), QeString(L"closed"));
  delete fixed;

  window->setAttribute(QeFrameWindow::kResizable, true);
  window->setWindowTitle(QeString(L"Caption"));
  QeTitleBar* bar = new QeTitleBar();
  bar->setParentItem(window);  // the parent change wires the bar to the window
  ASSERT_EQ(bar->window(), window);
  const char* names[] = {"minimum", "restore", "maximum", "closed"};
  ASSERT_EQ(bar->buttonRow()->children().size(), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(bar->buttonRow()->children()[i]->objectName().toUtf8(), names[i]);
  EXPECT_FALSE(bar->buttonRow()->children()[1]->isVisible());
  EXPECT_EQ(bar->caption()->textItem()->text(), QeString(L"Caption"));
  EXPECT_EQ(bar->rect().width, window->rect().width);

  showWindow();
  QeGraphicsItem* close = bar->buttonRow()->children()[3];
  const QePointF c = close->mapToScene(QePointF(close->rect().width / 2, close->rect().height / 2));
  // A window button is client area even though the bar is a caption.
  EXPECT_EQ(hitTest(static_cast<int>(c.x), static_cast<int>(c.y)), HTCLIENT);
  const QePointF onBar = bar->mapToScene(QePointF(200, 25));
  EXPECT_EQ(hitTest(static_cast<int>(onBar.x), static_cast<int>(onBar.y)), HTCAPTION);
  PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
  PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
  ASSERT_TRUE(pumpUntil([&] { return !IsWindow(hwnd); }, 10000));
  EXPECT_EQ(window->winId(), nullptr);
}

TEST_F(FrameWindow, LabelAndImageWidgetSitInsideTheirMargins) {
  QeLabel* label = new QeLabel(window);
  label->setText(QeString(L"Hello"));
  const QeRectF text = label->textItem()->rect();
  ASSERT_GT(text.width, 0);
  label->setContentMargins(QeMargins(2, 6, 2, 2));
  EXPECT_EQ(label->rect().width, text.width + 4);
  EXPECT_EQ(label->rect().height, text.height + 8);
  // The text starts exactly inside the left and top margins.
  EXPECT_NEAR(label->textItem()->pos().x, 2, 0.51);
  EXPECT_NEAR(label->textItem()->pos().y, 6, 0.51);
  label->setContentMargins(QeMargins(10, 0, 4, 0));
  EXPECT_NEAR(label->textItem()->pos().x, 10, 0.51);

  QeImageWidget* image = new QeImageWidget(window);
  image->setImage(QeUrl(QeString(L"qegui:head.png")));
  ASSERT_NE(image->imageItem(), nullptr);
  const QeRectF r = image->imageItem()->rect();
  ASSERT_GT(r.width, 0);
  EXPECT_EQ(image->rect().width, r.width + 4);
  EXPECT_EQ(image->rect().height, r.height + 4);
  EXPECT_EQ(image->imageItem()->pos(), QePointF(2, 2));
}

}  // namespace

namespace {

// Alpha of a theme picture's pixel.
int alphaAt(const QeImage& image, int x, int y) {
  Gdiplus::ARGB argb = 0;
  Gdiplus::DllExports::GdipBitmapGetPixel(static_cast<Gdiplus::GpBitmap*>(image.bitmap()), x, y,
                                          &argb);
  return static_cast<int>(argb >> 24);
}

TEST_F(FrameWindow, ThemeArtShowsAShadowWindowButtonsAndCheckMarks) {
  // The shadow is wider than its two 12-pixel margins, so every strip has pixels, and its
  // left strip is dark towards the window and clear at the outer edge.
  const QeImage shadow = window->border()->pixmap();
  ASSERT_GT(shadow.size().width, 24);
  ASSERT_GT(shadow.size().height, 24);
  const int mid = shadow.size().height / 2;
  EXPECT_GT(alphaAt(shadow, 4, mid), alphaAt(shadow, 0, mid));
  EXPECT_GT(alphaAt(shadow, 0, mid), 0);
  EXPECT_EQ(alphaAt(shadow, 12, mid), 0);
  // Window buttons draw a glyph in their normal state.
  for (const wchar_t* name : {L"qegui:close_normal.png", L"qegui:max_normal.png",
                              L"qegui:min_normal.png", L"qegui:restore_normal.png"}) {
    const QeImage image = loadImage(QeUrl(QeString(name)));
    int opaque = 0;
    for (int y = 0; y < image.size().height; ++y)
      for (int x = 0; x < image.size().width; ++x) opaque += alphaAt(image, x, y) == 255;
    EXPECT_GT(opaque, 8) << QeString(name).toUtf8();
  }
  // A selected check box has a mark inside its border that the empty one has not.
  auto colour = [](const wchar_t* name, int x, int y) {
    const QeImage image = loadImage(QeUrl(QeString(name)));
    Gdiplus::ARGB argb = 0;
    Gdiplus::DllExports::GdipBitmapGetPixel(static_cast<Gdiplus::GpBitmap*>(image.bitmap()), x,
                                            y, &argb);
    return argb;
  };
  const wchar_t* selected = L"qegui:checkbox_selected_normal.png";
  EXPECT_NE(colour(selected, 7, 10), colour(selected, 3, 3));  // the tick against the box
  EXPECT_EQ(colour(L"qegui:checkbox_default_normal.png", 7, 10),
            colour(L"qegui:checkbox_default_normal.png", 3, 3));
}

}  // namespace
