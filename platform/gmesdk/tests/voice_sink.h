// A UDP receiver on 127.0.0.1 for the SDK's synthetic voice stream.
#pragma once

#include <winsock2.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sdktest {

struct VoiceFrame {
  nlohmann::json header;
  std::vector<short> samples;
  int maxAbs() const;
};

class VoiceSink {
 public:
  VoiceSink();
  ~VoiceSink();
  // "127.0.0.1:<port>"
  std::string address() const;
  // Every frame that has arrived within waitMs.
  std::vector<VoiceFrame> receive(unsigned waitMs);

 private:
  SOCKET s_ = INVALID_SOCKET;
  unsigned short port_ = 0;
};

}  // namespace sdktest
