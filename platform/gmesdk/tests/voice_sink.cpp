/*
 * Receives the voice datagrams on the test side. The socket is bound to a free loopback port, and
 * its address is meant for the SDK's sink setting. Each datagram is split at the first newline
 * into a JSON header and 16-bit little-endian samples.
 */
#include "voice_sink.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace sdktest {

int VoiceFrame::maxAbs() const {
  int m = 0;
  for (short v : samples) m = std::max(m, std::abs((int)v));
  return m;
}

VoiceSink::VoiceSink() {
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 2), &wsa);
  s_ = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  sockaddr_in a;
  memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 makes the system choose a free port, and getsockname reads back which one.
  bind(s_, reinterpret_cast<sockaddr*>(&a), sizeof a);
  int len = sizeof a;
  getsockname(s_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
}

VoiceSink::~VoiceSink() {
  closesocket(s_);
  WSACleanup();
}

std::string VoiceSink::address() const { return "127.0.0.1:" + std::to_string(port_); }

std::vector<VoiceFrame> VoiceSink::receive(unsigned waitMs) {
  std::vector<VoiceFrame> out;
  DWORD deadline = GetTickCount() + waitMs;
  for (;;) {
    // The subtraction is done in unsigned DWORD arithmetic, so it survives tick wrap. Once the
    // deadline has passed, left is clamped to 0 and select only polls. Datagrams already waiting
    // are still drained, and the loop ends at the first empty wait.
    long left = (long)(deadline - GetTickCount());
    if (left < 0) left = 0;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s_, &set);
    timeval tv = {left / 1000, (left % 1000) * 1000};
    if (select(0, &set, nullptr, nullptr, &tv) <= 0) break;
    char buf[2048];
    int n = recv(s_, buf, sizeof buf, 0);
    if (n <= 0) break;
    std::string data(buf, (size_t)n);
    size_t nl = data.find('\n');
    // A datagram with no newline has no header and is skipped.
    if (nl == std::string::npos) continue;
    VoiceFrame f;
    f.header = nlohmann::json::parse(data.substr(0, nl), nullptr, false);
    // The low byte comes first; an odd trailing byte is ignored.
    for (size_t i = nl + 1; i + 1 < data.size(); i += 2)
      f.samples.push_back((short)((unsigned char)data[i] | ((unsigned char)data[i + 1] << 8)));
    out.push_back(std::move(f));
  }
  return out;
}

}  // namespace sdktest
