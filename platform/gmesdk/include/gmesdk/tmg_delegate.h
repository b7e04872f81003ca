// The callback interface that the SDK's user implements.
#pragma once

class ITMGDelegate {
 public:
  virtual ~ITMGDelegate() {}
  // Called on the thread that runs ITMGContext::Poll. type is an ITMG_MAIN_EVENT_TYPE; data is
  // the event's JSON text, valid during the call only.
  virtual void onSdkEvent(int type, const char* data) = 0;
};
