/*
 * Builds a top-level window as a graphics item inside its own scene and view. The constructor
 * stacks a full-content layer, an inset container holding the background, the window item and a
 * popup layer, and a shadow border around them. Geometry, title and icon are kept in fields and
 * reach the native window only once it exists, either through the setters or in onShow. Static
 * callbacks on the view's handler find the window through the scene's RootWidgetRole and make it
 * the target of resize, move, hit-test, show and window events, keeping geometry_ and the
 * maximised inset in step with the native window.
 */
#include "qegui/QeFrameWindow.h"

#include <cmath>
#include <cwchar>

#include "qegui/QeAnchors.h"
#include "qegui/QeCursor.h"
#include "qegui/QeDefaultSceneHandlers.h"
#include "qegui/QeEventHandler.h"
#include "qegui/QeEventsMore.h"
#include "qegui/QeGraphicsFrameItem.h"
#include "qegui/QeGraphicsScene.h"
#include "qegui/QeGraphicsView.h"
#include "qegui/QeRegion.h"
#include "qegui/QeSimpleItems.h"
#include "qegui/QeWindow.h"

QE_REGISTER_CLASS_IMPL(QeFrameWindow, QeWidgetItem, 'FWOW', &QeFrameWindow::create)

namespace {

const wchar_t kShadowImage[] = L"qegui:shadow.png";
// kShadowMargin is the shadow image margin used by both the background frame and the border;
// kResizeMargin is the edge width that counts as a resize zone when kResizable is set.
constexpr int kShadowMargin = 12;
constexpr int kResizeMargin = 4;
// Widens the bottom-right grip beyond the plain resize margin; see nonClientHitTest.
constexpr int kGripExtra = 9;

// All four bounds are inclusive.
bool inRect(int x, int y, int l, int t, int r, int b) {
  return x >= l && x <= r && y >= t && y <= b;
}

// A drag that reaches a shown window is taken, so the window widget stays where it is.
void acceptDragWhileShown(QeGraphicsItem* owner, QeEvent* e) {
  QeFrameWindow* w = qeCast<QeFrameWindow>(owner);
  if (w && w->winId()) e->setAccepted(true);
}

}  // namespace

QeFrameWindow::QeFrameWindow(QeObject* owner) : QeWidgetItem(nullptr), QeObject(owner) {
  setAttribute(kResizable, true);
  setRect(QeRectF(0, 0, 640, 480));
  setHitTestType(Caption);
  setObjectName(QeString(L"frameWindow"));
  setFlag(kDraggable, true);
  setFlag(kHover, false);

  scene_ = new QeGraphicsScene(this);
  scene_->setEventHandler(new QeDefaultSceneEventHandler(scene_));
  scene_->setOwnsItems(true);
  view_ = new QeGraphicsView(scene_, this);
  QeDefaultViewEventHandler* viewHandler = new QeDefaultViewEventHandler(view_);
  view_->setEventHandler(viewHandler);
  // On the view's handler: they run before the dispatcher looks for a target item.
  viewHandler->setCallback(QeResizeEvent::staticMetaClass(), &QeFrameWindow::onResize);
  viewHandler->setCallback(QeMoveEvent::staticMetaClass(), &QeFrameWindow::onMove);
  viewHandler->setCallback(QeNcHitTestEvent::staticMetaClass(), &QeFrameWindow::onNcHitTest);
  viewHandler->setCallback(QeWinOnShowEvent::staticMetaClass(), &QeFrameWindow::onShow);
  viewHandler->setCallback(QeWindowEvent::staticMetaClass(), &QeFrameWindow::onWindowEvent);
  viewHandler->setCallback(QeMouseNcToClientEvent::staticMetaClass(),
                           &QeFrameWindow::onNcToClient);

  fullContent_ = new QeGraphicsItem();
  fullContent_->setObjectName(QeString(L"_fullcontentlayer"));
  fullContent_->setGeometry(0, 0, 640, 480);
  container_ = new QeGraphicsItem(fullContent_);
  container_->setObjectName(QeString(L"contentcontainerlayer"));
  // The container sits borderWidth_ inside the full-content layer; applyInset drops this to 0 when
  // maximised and restores it otherwise.
  container_->anchors()->setMargins(borderWidth_);
  container_->anchors()->setFill(fullContent_);

  QeGraphicsFrameItem* bg = background();
  // Z values order the container's children: background 1, window item 2, popup layer 3, so popups
  // draw above the window content.
  bg->setZValue(1);
  bg->setParentItem(container_);
  bg->setMargins(QeMargins(kShadowMargin, kShadowMargin, kShadowMargin, kShadowMargin));
  bg->setRepaintOnStateChange(false);

  setObjectName(QeString(L"window"));
  setZValue(2);
  setParentItem(container_);
  anchors()->setFill(container_);

  popupLayer_ = new QeGraphicsItem(container_);
  popupLayer_->setObjectName(QeString(L"popupLayer"));
  popupLayer_->anchors()->setFill(this);
  popupLayer_->setZValue(3);

  border_ = new QeGraphicsMarginsPixmapItem(fullContent_);
  border_->setZValue(1);
  border_->setObjectName(QeString(L"border"));
  border_->anchors()->setFill(fullContent_);
  border_->setMargins(QeMargins(kShadowMargin, kShadowMargin, kShadowMargin, kShadowMargin));
  border_->setPixmap(QeUrl(QeString(kShadowImage)));
  // With the centre unfilled, only the margin strips of the shadow image are drawn around the
  // window.
  border_->setFillCenter(false);
  // The image sets the item's size; the fill brings it back to the layer's.
  border_->anchors()->setFill(fullContent_);

  title_ = QeString(L"Tervik Engine");
  icon_ = 101;
  setBackgroundColor(QeColor(143, 201, 151, 245));

  if (QeItemEventHandler* h = qeCast<QeItemEventHandler>(eventHandler()))
    h->addCallback(QeDragMoveEvent::staticMetaClass(), &acceptDragWhileShown);

  scene_->addItem(fullContent_);
  scene_->setOwnsItems(true);
  // fromView finds the window through this role, so every view callback depends on it being set
  // here.
  scene_->setRoleItem(QeGraphicsScene::RootWidgetRole, this);
}

QeFrameWindow::~QeFrameWindow() {
  // Disconnects first so destroying the native window does not call back into this object while it
  // is being torn down.
  if (QeWindow* w = view_ ? view_->window() : nullptr) {
    w->nativeDestroyed.disconnect(this);
    w->destroy();
  }
  // The scene owns the layers; the window item must not go with them.
  scene_->setRoleItem(QeGraphicsScene::RootWidgetRole, nullptr);
  setParentItem(nullptr);
  scene_->removeItem(this);
  // The QeObject part deletes the scene (with the layers) and the view next.
}

QeString QeFrameWindow::objectPath() const {
  // Room for 'w', two hex digits per pointer byte and the terminator; the address keeps the path
  // distinct for each live window.
  wchar_t text[2 + 2 * sizeof(void*)];
  swprintf(text, sizeof(text) / sizeof(text[0]), L"w%llx",
           static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)));
  return QeString(text);
}

// --- native window -------------------------------------------------------------------------

HWND QeFrameWindow::winId() const {
  QeWindow* w = view_ ? view_->window() : nullptr;
  return w ? w->winId() : nullptr;
}

void QeFrameWindow::show(int showCommand) {
  // The destroyed signal is connected only when this call creates the native window, so repeated
  // show calls add no duplicate connections.
  const bool had = winId() != nullptr;
  view_->show(showCommand, geometry_);
  if (!had && winId()) view_->window()->nativeDestroyed.connect(this, &QeFrameWindow::nativeDestroyed);
}

void QeFrameWindow::nativeDestroyed() {
  // Disconnects itself so a connection lasts for one native window; show connects again for the
  // next one.
  if (QeWindow* w = view_->window()) w->nativeDestroyed.disconnect(this);
}

void QeFrameWindow::close() {
  setVisible(false);
  QeWindow* w = view_->window();
  if (!w || !w->winId()) return;
  // Disconnecting before connecting leaves exactly one connection, however many were made before.
  w->nativeDestroyed.disconnect(this);
  w->nativeDestroyed.connect(this, &QeFrameWindow::nativeDestroyed);
  w->destroy();
}

void QeFrameWindow::setGeometry(int x, int y, int width, int height) {
  // Width and height become an inclusive rectangle: x 10 with width 100 gives left 10 and right
  // 109.
  setGeometry(QeRect(x, y, x + width - 1, y + height - 1));
}

void QeFrameWindow::setGeometry(const QeRect& rect) {
  geometry_ = rect;
  // With no native window yet only the content layer is sized; onShow later applies geometry_ to
  // the native window.
  if (winId())
    view_->window()->setGeometry(rect);
  else
    fullContent_->setGeometry(rect.left, rect.top, rect.width(), rect.height());
}

void QeFrameWindow::resize(const QeSize& size) {
  // Keeps the stored top-left corner and changes only the size.
  setGeometry(geometry_.left, geometry_.top, size.width, size.height);
}

void QeFrameWindow::setWindowTitle(const QeString& title) {
  title_ = title;
  // Without a native window the value is only stored here, and onShow applies it later;
  // setWindowIcon works the same way.
  if (winId()) view_->window()->setTitle(title);
}

void QeFrameWindow::setWindowIcon(int resourceId) {
  icon_ = resourceId;
  if (winId()) view_->window()->setIcon(resourceId);
}

void QeFrameWindow::setBackgroundColor(const QeColor& color) { background()->setColor(color); }

void QeFrameWindow::setAttribute(int bit, bool on) {
  if (bit < 0 || bit >= kAttributeBits) return;
  // Bits are packed 32 per word: bit 37 uses mask 1 << 5 in attributes_[1]. Bits outside the range
  // are ignored.
  const uint32_t mask = 1u << (bit % 32);
  if (on)
    attributes_[bit / 32] |= mask;
  else
    attributes_[bit / 32] &= ~mask;
}

bool QeFrameWindow::testAttribute(int bit) const {
  if (bit < 0 || bit >= kAttributeBits) return false;
  return (attributes_[bit / 32] & (1u << (bit % 32))) != 0;
}

// --- hit test --------------------------------------------------------------------------------

int QeFrameWindow::nonClientHitTest(const QeNcHitTestEvent* e, int l, int t, int r, int b,
                                    int c) {
  // l, t, r and b are the resize edge widths and c the caption height below the top edge; a
  // maximised window is all client area. Zones are tested in order and the first match wins.
  if (e->hwnd && IsZoomed(static_cast<HWND>(e->hwnd))) return HTCLIENT;
  const int w = e->windowRect.right - e->windowRect.left;
  const int h = e->windowRect.bottom - e->windowRect.top;
  const int x = e->windowPos.x, y = e->windowPos.y;
  // With c of 0, as onNcHitTest passes, this rectangle's bottom t - 1 lies above its top, so no
  // point is caption here.
  if (inRect(x, y, l, t, w - r, c + t - 1)) return HTCAPTION;
  if (l > 0) {
    if (inRect(x, y, 0, 0, l - 1, t - 1)) return HTTOPLEFT;
    // The left edge spans y from t to h - b; the bottom-left corner starts just below, at h - b +
    // 1.
    if (inRect(x, y, 0, t, l - 1, h - b)) return HTLEFT;
  }
  if (r > 0) {
    if (inRect(x, y, w - r + 1, 0, w, t - 1)) return HTTOPRIGHT;
    if (inRect(x, y, w - r + 1, t, w, h - b)) return HTRIGHT;
  }
  if (t > 0 && inRect(x, y, l, 0, w - r, t - 1)) return HTTOP;
  if (b > 0) {
    if (inRect(x, y, 0, h - b + 1, l - 1, h)) return HTBOTTOMLEFT;
    // Tested before the plain bottom edge, so the enlarged grip wins where they overlap: with w
    // 640, h 480 and margins 4 it covers x 627..640 and y 467..480.
    if (inRect(x, y, w - r - kGripExtra, h - b - kGripExtra, w, h)) return HTBOTTOMRIGHT;
    if (inRect(x, y, l, h - b + 1, w - r, h)) return HTBOTTOM;
  }
  return HTCLIENT;
}

// --- view callbacks ----------------------------------------------------------------------------

QeFrameWindow* QeFrameWindow::fromView(QeViewLink* view) {
  // Null when the view has no scene or its root item is not a frame window; each callback then
  // does nothing.
  QeItemScene* scene = view ? view->scene() : nullptr;
  return scene ? qeCast<QeFrameWindow>(scene->roleItem(QeGraphicsScene::RootWidgetRole)) : nullptr;
}

void QeFrameWindow::onMove(QeViewLink* view, QeEvent* e) {
  QeFrameWindow* w = fromView(view);
  if (!w) return;
  QeMoveEvent* m = static_cast<QeMoveEvent*>(e);
  // Move events carry the window rectangle, so geometry_ follows moves made outside the setters
  // too.
  w->geometry_ = m->windowRect;
  m->setTargetItem(w);
}

void QeFrameWindow::applyInset(bool maximised) {
  if (maximised) {
    container_->anchors()->setMargins(0);
    container_->setFlag(kClipsChildren, false);
    border_->setVisible(false);
    return;
  }
  container_->anchors()->setMargins(borderWidth_);
  if (cornerRadius_ != 0) {
    const QeRectF r = container_->rect();
    // The float rectangle is widened to whole pixels as an inclusive rect: x 12.5 with width 100
    // gives left 12 and right ceil(112.5) - 1 = 112.
    const QeRect outer(static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)),
                       static_cast<int>(std::ceil(r.x + r.width)) - 1,
                       static_cast<int>(std::ceil(r.y + r.height)) - 1);
    // Corners are clipped only when cornerRadius_ is non-zero and the window is not maximised.
    const QeRegion clip(outer, cornerRadius_, cornerRadius_);
    container_->setFlag(kClipsChildren, true);
    container_->setClipRegion(&clip);
  } else {
    container_->setFlag(kClipsChildren, false);
  }
  border_->setVisible(true);
}

void QeFrameWindow::onResize(QeViewLink* view, QeEvent* e) {
  QeFrameWindow* w = fromView(view);
  if (!w) return;
  QeResizeEvent* r = static_cast<QeResizeEvent*>(e);
  // The full-content layer follows the client size; the container and its children follow through
  // their anchors.
  w->fullContent_->setGeometry(0, 0, r->clientSize.width, r->clientSize.height);
  w->geometry_ = r->windowRect;
  // A maximised window loses the inset, the clip and the shadow border, so content reaches the
  // window edges.
  w->applyInset(r->sizeType == SIZE_MAXIMIZED || r->sizeType == SIZE_MAXSHOW);
  r->setTargetItem(w);
}

void QeFrameWindow::onNcHitTest(QeViewLink* view, QeEvent* e) {
  QeFrameWindow* w = fromView(view);
  if (!w) return;
  QeNcHitTestEvent* hit = static_cast<QeNcHitTestEvent*>(e);
  // A window without kResizable gets zero edge widths, so no point can land in a resize zone.
  const int m = w->testAttribute(kResizable) ? kResizeMargin : 0;
  int result = nonClientHitTest(hit, m, m, m, m, 0);
  // While kDraggable is set, a client point whose routed item resolves to the Caption hit-test
  // type drags the window, as the constructor sets for the window item itself.
  if (result == HTCLIENT && w->testFlag(kDraggable) &&
      resolveHitTestType(hit->route(view)) == Caption)
    result = HTCAPTION;
  hit->result = result;
  hit->setTargetItem(w);
}

void QeFrameWindow::onShow(QeViewLink* view, QeEvent* e) {
  QeFrameWindow* w = fromView(view);
  if (!w) return;
  QeWinOnShowEvent* s = static_cast<QeWinOnShowEvent*>(e);
  s->setTargetItem(w);
  QeWindow* native = w->view_->window();
  // Title, icon and geometry set before the native window existed are applied below; a hide, or a
  // missing native window, skips that.
  if (s->shown == SW_HIDE || !native || !native->winId()) return;
  native->setTitle(w->title_);
  native->setIcon(w->icon_);
  native->setGeometry(w->geometry_);
  // Centring runs after the stored geometry is applied.
  if (w->centerOnShow_) native->centerOn(nullptr);
  if (!w->testAttribute(kResizable)) {
    HWND hwnd = native->winId();
    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    // Clearing the thick frame and maximise box means the system offers no resizing or maximising
    // for a window without kResizable.
    SetWindowLongPtrW(hwnd, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_THICKFRAME | WS_MAXIMIZEBOX));
  }
}

void QeFrameWindow::onWindowEvent(QeViewLink* view, QeEvent* e) {
  if (QeFrameWindow* w = fromView(view)) static_cast<QeSceneEvent*>(e)->setTargetItem(w);
}

void QeFrameWindow::onNcToClient(QeViewLink* view, QeEvent* e) {
  QeFrameWindow* w = fromView(view);
  if (!w) return;
  QeCursor::setCursor(0);
  static_cast<QeSceneEvent*>(e)->setTargetItem(w);
}
