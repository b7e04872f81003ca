// Helpers of the TCP and timer tests: the library's log lines as events, loopback ports, and a
// raw Winsock peer for streams the library itself would never send.
#pragma once

#include "recording_sink.h"
#include "vqcommon/log.h"

#include <winsock2.h>
#include <windows.h>

#include <string>

namespace nettest {

// Records the library's log lines of one source file (e.g. "net_timer") as events named after
// their text, to see what a loop thread did where no sink call shows it. One at a time: the log
// has a single capture.
class SourceLog {
 public:
  explicit SourceLog(const char* file);
  ~SourceLog();
  Recorder lines;

 private:
  static void capture(void* user, const JZ::log::LogRecord& r);
  std::string file_;
};

// Winsock started once per process.
void ensure_winsock();
// A loopback port that nothing listens on right now.
int free_port();
int ms_between(Clock::time_point a, Clock::time_point b);

// A listening Winsock socket on 127.0.0.1 with blocking helpers (time-outs in ms).
class RawListener {
 public:
  explicit RawListener(int backlog = 16);
  ~RawListener();
  int port() const { return port_; }
  SOCKET accept(int timeout_ms);
  void close();

 private:
  SOCKET sock_;
  int port_;
};

SOCKET raw_connect(int port);
// Starts a connection without waiting for it (non-blocking socket).
SOCKET raw_connect_async(int port);
bool send_all(SOCKET s, const std::string& bytes);
// Reads exactly n bytes; false on time-out or close.
bool recv_exact(SOCKET s, size_t n, std::string* out, int timeout_ms);
// True when the peer has closed (recv returns 0 or an error) within the time-out.
bool wait_peer_closed(SOCKET s, int timeout_ms);
void close_socket(SOCKET s);

// A TCP frame as the library puts it on the wire.
std::string frame(int kind, int seq, const std::string& body);
// Reads one frame; false on time-out.
bool recv_frame(SOCKET s, int* kind, int* seq, std::string* body, int timeout_ms);

}  // namespace nettest
