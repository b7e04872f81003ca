// Receiver of a thread timer started through the TimerRegistry.
#pragma once

class ITimerFunc {
 public:
  virtual ~ITimerFunc() {}
  virtual void onTimer(int timerId) = 0;
};
