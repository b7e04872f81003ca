// The synthetic voice stream: while the user is in a room with the microphone captured and sent
// (and audio not paused), every 20 ms of time becomes one UDP datagram to the loopback address
// in GMESDK_VOICE_SINK, so a test can see what would leave the machine. Frames are sent from
// Poll (no thread of the SDK's own), up to 10 at a time to catch up with the clock.
//
// Datagram: one line of JSON, '\n', then 320 samples of 16-bit little-endian mono PCM at
// 16 kHz (a 440 Hz tone):
//   {"v":1,"room":"123","user":"u1","mic":"mic-0","seq":0,"volume":100,"peak":8000,
//    "rate":16000,"samples":320}
// peak is 8000 at microphone volume 100 and scales linearly with it (0..200).
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine.h"
#include "env.h"

namespace gmesdk {

namespace {

using nlohmann::json;

const int kFrameMs = 20;
const int kRate = 16000;
const int kSamples = kRate * kFrameMs / 1000;
const int kPeakAtFullVolume = 8000;
const int kToneHz = 440;
const int kMaxCatchUp = 10;

// Accepts "a.b.c.d:port" with a 127/8 address only: the stream is a test aid and must not reach
// another machine.
bool parseSink(const std::string& text, sockaddr_in* out) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  std::string host = text.substr(0, colon);
  char* end = nullptr;
  long port = strtol(text.c_str() + colon + 1, &end, 10);
  if (colon + 1 == text.size() || *end != '\0' || port < 1 || port > 65535) return false;
  in_addr addr;
  if (inet_pton(AF_INET, host.c_str(), &addr) != 1) return false;
  if ((ntohl(addr.s_addr) >> 24) != 127) return false;
  memset(out, 0, sizeof *out);
  out->sin_family = AF_INET;
  out->sin_addr = addr;
  out->sin_port = htons((u_short)port);
  return true;
}

SOCKET voiceSocket() {
  static SOCKET s = [] {
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return INVALID_SOCKET;
    return socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  }();
  return s;
}

std::string frame(const Engine& e, uint32_t seq) {
  int peak = kPeakAtFullVolume * e.micVolume / 100;
  json header = {{"v", 1},           {"room", e.roomId},   {"user", e.user},
                 {"mic", e.selectedMic}, {"seq", seq},      {"volume", e.micVolume},
                 {"peak", peak},     {"rate", kRate},      {"samples", kSamples}};
  std::string out = header.dump(-1, ' ', false, json::error_handler_t::replace);
  out += '\n';
  const double step = 2.0 * 3.14159265358979323846 * kToneHz / kRate;
  for (int i = 0; i < kSamples; ++i) {
    double n = (double)seq * kSamples + i;
    int v = (int)std::lround(peak * std::sin(step * n));
    if (v > 32767) v = 32767;
    if (v < -32768) v = -32768;
    out += (char)(v & 0xFF);
    out += (char)((v >> 8) & 0xFF);
  }
  return out;
}

}  // namespace

std::string voiceSinkStatus() {
  std::string text;
  if (!envText("GMESDK_VOICE_SINK", &text) || text.empty()) return std::string();
  sockaddr_in addr;
  return parseSink(text, &addr) ? text : "refused";
}

void streamVoice(Engine& e) {
  bool live = e.initialised && e.room == RoomState::kEntered && e.captureOn && e.sendOn &&
              !e.audioPaused;
  std::string text;
  sockaddr_in addr;
  if (!live || !envText("GMESDK_VOICE_SINK", &text) || !parseSink(text, &addr)) {
    e.voiceClock = 0;
    return;
  }
  uint64_t now = GetTickCount64();
  if (e.voiceClock == 0) e.voiceClock = now - kFrameMs;  // the first frame goes out at once
  SOCKET s = voiceSocket();
  for (int sent = 0; now - e.voiceClock >= (uint64_t)kFrameMs && sent < kMaxCatchUp; ++sent) {
    std::string f = frame(e, e.voiceSeq++);
    if (s != INVALID_SOCKET)
      sendto(s, f.data(), (int)f.size(), 0, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    e.voiceClock += kFrameMs;
  }
  if (now - e.voiceClock >= (uint64_t)kFrameMs) e.voiceClock = now;  // too far behind: skip on
}

}  // namespace gmesdk
