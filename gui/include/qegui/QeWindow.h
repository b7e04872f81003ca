// A framework window: owns the native window of class "QUI_HOST_WINDOW" (a layered popup by
// default), created by the first show() and re-created by a show() after it was destroyed. It
// registers with the application while the native window exists. Its messages go to the
// create/destroy signals and then to the window adapter, which turns them into events for the
// view. GUI thread only.
#pragma once

#include <windows.h>

#include "qegui/QeApplication.h"
#include "qegui/QeGeometry.h"
#include "qegui/QeObject.h"
#include "qegui/QeReceiverAnchor.h"
#include "qegui/QeRttiObject.h"
#include "qegui/QeSignal.h"
#include "qegui/QeString.h"

class QeGraphicsView;
class QeNativeWindow;
class QeWindowAdapter;

class QeWindow : public QeObject,
                 public QeRttiObject,
                 public QeReceiverAnchor,
                 public QeAppWindow {
  QE_OBJECT(QeWindow)

 public:
  static const wchar_t* className() { return L"QUI_HOST_WINDOW"; }
  static constexpr DWORD kDefaultStyle =
      WS_POPUP | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  static constexpr DWORD kDefaultExStyle = WS_EX_APPWINDOW | WS_EX_LAYERED;

  QeWindow();
  ~QeWindow() override;
  static QeRttiObject* create() { return new QeWindow(); }

  // Creates the native window when there is none (then applies the geometry), tells the view
  // it is being shown, and calls ShowWindow with the command.
  void show(int showCommand, const QeRect& geometry);
  // Inclusive rectangle; nothing when the window already has it.
  void setGeometry(const QeRect& rect);
  void setTitle(const QeString& title);
  const QeString& title() const { return title_; }
  void setIcon(int resourceId);
  void centerOn(HWND over);
  void destroy();
  HWND winId() const;
  int clientWidth() const;
  int clientHeight() const;
  QeGraphicsView* view() const { return view_; }
  void setView(QeGraphicsView* view);
  // Inclusive rectangle of the client area; an empty one repaints the whole window.
  void invalidate(int left, int top, int right, int bottom);
  // The adapter of the native window, null while there is none.
  QeWindowAdapter* adapter() const;

  void destroyNativeWindow() override { destroy(); }

  QeSignal<> created;
  QeSignal<> destroyed;
  QeSignal<> nativeDestroyed;

 private:
  friend class QeNativeWindow;
  void nativeCreated();
  void nativeDestroying();
  void nativeGone();
  QeNativeWindow* native_ = nullptr;
  QeGraphicsView* view_ = nullptr;
  QeString title_;
  bool registered_ = false;
};
