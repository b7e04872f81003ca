// Repeating millisecond timers of the GUI thread. Every timer is a WM_TIMER timer of one hidden
// window of class "QeTimerServiceWindow", which exists only while at least one timer runs; each
// expiry emits QeTimer::expired through the message loop.
#pragma once

#include "qegui/QeMap.h"
#include "qegui/QeObject.h"
#include "qegui/QeReceiverAnchor.h"
#include "qegui/QeRttiObject.h"
#include "qegui/QeSignal.h"

class QeTimer : public QeObject, public QeRttiObject {
  QE_OBJECT(QeTimer)

 public:
  explicit QeTimer(QeObject* parent = nullptr) : QeObject(parent) {}
  ~QeTimer() override;
  static QeRttiObject* create() { return new QeTimer(); }

  // Nothing when active with the same interval; otherwise stops and starts with a new id.
  void start(int intervalMs);
  void stop();
  bool isActive() const { return id_ != -1; }
  int id() const { return id_; }
  int interval() const { return interval_; }

  QeSignal<> expired;

 private:
  friend class QeTimerService;
  int id_ = -1;
  int interval_ = -1;
};

class QeTimerService {
 public:
  static QeTimerService& instance();
  static const wchar_t* windowClassName() { return L"QeTimerServiceWindow"; }

  // The id the timer now holds (-1 when SetTimer failed).
  int start(QeTimer* timer, int intervalMs);
  void stop(int id);
  // The hidden window, or null while no timer runs.
  void* window() const { return hwnd_; }
  int activeCount() const { return timers_.size(); }
  // One WM_TIMER for the id; an id no longer in the map reaches no timer. Exposed for tests.
  void fire(int id);

 private:
  QeTimerService() = default;
  bool createWindow();
  void destroyWindow();
  void* hwnd_ = nullptr;
  QeMap<int, QeTimer*> timers_;
  int nextId_ = 1;
};
