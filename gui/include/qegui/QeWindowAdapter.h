// Turns a framework window's messages into events for its view: mouse, keys, commands, hit
// tests, moves and resizes, painting through a 32-bit back buffer presented with
// UpdateLayeredWindow (layered windows) or a plain copy. The mouse is captured on every press
// and released on every release. GUI thread only.
#pragma once

#include <windows.h>

#include "qegui/QeGeometry.h"
#include "qegui/QePaintEngine.h"
#include "qegui/QeRttiObject.h"

class QeGraphicsView;
class QeGraphicsItem;
class QeWindow;
struct IAccessible;

class QeWindowAdapter : public QeRttiObject {
  QE_OBJECT(QeWindowAdapter)

 public:
  // The accessible object of a window's root widget (with a count for the caller), or null.
  typedef IAccessible* (*AccessibleProvider)(QeGraphicsItem* rootWidget);
  static void setAccessibleProvider(AccessibleProvider provider);

  QeWindowAdapter() = default;
  static QeRttiObject* create() { return new QeWindowAdapter(); }

  void attach(HWND hwnd, QeWindow* window, QeGraphicsView* view);
  void setView(QeGraphicsView* view) { view_ = view; }
  QeGraphicsView* view() const { return view_; }
  HWND hwnd() const { return hwnd_; }
  bool isAttached() const { return attached_; }
  bool isLayered() const { return layered_; }
  // Reads the layered flag again from the window's extended style.
  void refreshLayered();

  // True when the message was handled (result then holds its result).
  bool processMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
  // Draws the view into the back buffer and presents it; dc may be null. paintRect (client
  // coordinates) may be null: then the exposed rectangle is empty (the view draws everything).
  void paint(HDC dc, const RECT* paintRect);
  // Inclusive rectangle; an empty one clears and invalidates the whole window.
  void invalidate(const QeRect& rect);
  QeBackBuffer& backBuffer() { return back_; }

 private:
  bool mouseMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  bool ncMouseMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void sendClientMouse(class QeMouseEvent* e, LPARAM lParam, uint32_t button);
  void sendNcMouse(class QeMouseEvent* e, WPARAM hitTest, LPARAM lParam, uint32_t button);
  void sendMouse(class QeMouseEvent* e);
  void onSize(WPARAM wParam, LPARAM lParam);
  LRESULT hitTest(LPARAM lParam);
  bool getText(WPARAM wParam, LPARAM lParam);
  bool getObject(WPARAM wParam, LPARAM lParam, LRESULT& result);

  HWND hwnd_ = nullptr;
  bool attached_ = false;
  QeBackBuffer back_;
  QeWindow* window_ = nullptr;
  QeGraphicsView* view_ = nullptr;
  bool haveLastMouse_ = false;
  QePoint lastMouseViewPos_;
  bool layered_ = false;
  bool ncLeftPressed_ = false;
  bool ncRightPressed_ = false;
  bool pointerInNonClient_ = false;
};
