// Voice-message object of the SDK context; it takes the room authentication buffer as well.
#pragma once

class ITMGPTT {
 public:
  virtual int ApplyPTTAuthbuffer(const char* authBuffer, int len) = 0;

 protected:
  ~ITMGPTT() {}
};
