// The deferred-deletion queue's 16 ms tick as a QeTimer of the hidden timer window.
#pragma once

#include "qegui/QeDeleteLater.h"
#include "qegui/QeTimer.h"

class QeDeleteLaterTicker : public QeDeleteLaterTimer, public QeReceiverAnchor {
 public:
  QeDeleteLaterTicker() { timer_.expired.connect(this, &QeDeleteLaterTicker::onTick); }
  void start(int ms) override { timer_.start(ms); }
  void stop() override { timer_.stop(); }
  bool isActive() const override { return timer_.isActive(); }
  // Installs a ticker on the queue once per process (the application does this).
  static void install();

 private:
  void onTick() { QeDeleteLaterQueue::instance().flush(); }
  QeTimer timer_;
};
