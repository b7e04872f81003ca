// The top-level widget: owns a scene and a view and, once shown, a native window; lays out a
// frameless window with a drop shadow, a content container inset by the border width and a
// popup layer, and turns the native window's size, move, hit-test and show events into its own
// geometry, shadow and window styles. Its window callbacks run on the view's handler, before
// any target search, so a widget's own handler can never answer a hit test for the window.
// GUI thread only (other threads may read winId to post messages).
#pragma once

#include <windows.h>

#include <cstdint>

#include "qegui/QeColor.h"
#include "qegui/QeGeometry.h"
#include "qegui/QeObject.h"
#include "qegui/QeReceiverAnchor.h"
#include "qegui/QeString.h"
#include "qegui/QeWidgetItem.h"

class QeGraphicsScene;
class QeGraphicsView;
class QeGraphicsMarginsPixmapItem;
class QeNcHitTestEvent;
class QeViewLink;
class QeEvent;

class QeFrameWindow : public QeWidgetItem, public QeObject, public QeReceiverAnchor {
  QE_OBJECT(QeFrameWindow)

 public:
  enum : int { kResizable = 133, kAttributeBits = 160 };
  using QeGraphicsItem::children;
  using QeGraphicsItem::objectName;
  using QeGraphicsItem::setObjectName;

  explicit QeFrameWindow(QeObject* owner = nullptr);
  ~QeFrameWindow() override;
  static QeRttiObject* create() { return new QeFrameWindow(); }
  QeString objectPath() const override;

  // Creates the native window on the first call.
  void show(int showCommand = SW_SHOW);
  void hide() { show(SW_HIDE); }
  // Hides the window item and destroys the native window; the object stays for its owner.
  void close();

  void setGeometry(int x, int y, int width, int height);
  void setGeometry(const QeRect& rect);
  void resize(const QeSize& size);
  QeRect geometry() const { return geometry_; }
  void setWindowTitle(const QeString& title);
  const QeString& windowTitle() const { return title_; }
  void setWindowIcon(int resourceId);
  int windowIcon() const { return icon_; }
  void setBackgroundColor(const QeColor& color);
  void setAttribute(int bit, bool on);
  bool testAttribute(int bit) const;
  void setCenterOnShow(bool on) { centerOnShow_ = on; }
  HWND winId() const;
  int windowKind() const { return windowKind_; }

  QeGraphicsItem* popupLayer() const { return popupLayer_; }
  QeGraphicsItem* fullContentLayer() const { return fullContent_; }
  QeGraphicsItem* contentContainer() const { return container_; }
  QeGraphicsMarginsPixmapItem* border() const { return border_; }
  QeGraphicsScene* graphicsScene() const { return scene_; }
  QeGraphicsView* view() const { return view_; }
  int borderWidth() const { return borderWidth_; }

  // The hit-test code of the event's client point: the caption band (c rows below the top
  // margin), the resize margins l, t, r, b and the bottom-right grip; HTCLIENT when maximised.
  static int nonClientHitTest(const QeNcHitTestEvent* event, int l, int t, int r, int b, int c);

 protected:
  int windowKind_ = 0;

 private:
  static QeFrameWindow* fromView(QeViewLink* view);
  static void onMove(QeViewLink* view, QeEvent* e);
  static void onResize(QeViewLink* view, QeEvent* e);
  static void onNcHitTest(QeViewLink* view, QeEvent* e);
  static void onShow(QeViewLink* view, QeEvent* e);
  static void onWindowEvent(QeViewLink* view, QeEvent* e);
  static void onNcToClient(QeViewLink* view, QeEvent* e);
  void applyInset(bool maximised);
  void nativeDestroyed();

  QeGraphicsView* view_ = nullptr;
  QeGraphicsScene* scene_ = nullptr;
  QeGraphicsMarginsPixmapItem* border_ = nullptr;
  QeGraphicsItem* popupLayer_ = nullptr;
  QeGraphicsItem* fullContent_ = nullptr;
  QeGraphicsItem* container_ = nullptr;
  QeString title_;
  int icon_ = 101;
  QeRect geometry_{0, 0, 639, 479};
  bool centerOnShow_ = true;
  int cornerRadius_ = 5;
  int borderWidth_ = 5;
  uint32_t attributes_[kAttributeBits / 32] = {};
};
