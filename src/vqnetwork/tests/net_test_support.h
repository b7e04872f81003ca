// Helpers of the connection tests: event recorders for the sinks, loopback ports, and a raw
// Winsock peer for streams the library itself would never send.
#pragma once

#include "test_waits.h"
#include "vqcommon/log.h"
#include "vqnetwork/vqnetwork.h"

#include <winsock2.h>
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace nettest {

using nettest_waits::kLongWaitMs;

using Clock = std::chrono::steady_clock;

// One sink call as a test sees it.
struct Event {
  std::string what;  // "connect", "disconnect", "data", "release", "accept", "close", ...
  int value = 0;     // status, reason or kind
  int seq = 0;
  std::string body;
  DWORD thread = 0;
  Clock::time_point at;
  JZ::network::iconnect* conn = nullptr;
};

// Thread-safe list of events with waiting. Its end waits until every other thread that added
// an event has ended (failing the test after kLongWaitMs): a library's thread is still finishing
// after its last sink call, and a test program that returned meanwhile would exit with that
// thread ending at the same moment, the moment at which Wine's process exit is least safe.
class Recorder {
 public:
  Recorder() = default;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  ~Recorder();
  void add(Event e);
  std::vector<Event> events() const;
  // Waits until pred(events) holds; false on time-out.
  bool wait(const std::function<bool(const std::vector<Event>&)>& pred, int timeout_ms) const;
  // Waits until at least n events named `what` have come.
  bool wait_count(const std::string& what, size_t n, int timeout_ms) const;
  size_t count(const std::string& what) const;
  std::vector<Event> named(const std::string& what) const;
  // The names in order, e.g. "connect(0) data disconnect(0) release".
  std::string sequence() const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable cv_;
  std::vector<Event> events_;
  // A handle (SYNCHRONIZE) of each thread that added an event, taken at its first event.
  std::vector<std::pair<DWORD, HANDLE>> threads_;
};

// A connection sink recording every call; hooks run inside the calls (on the library's thread).
class RecordingSink : public JZ::network::connect_sink {
 public:
  explicit RecordingSink(Recorder& rec, JZ::network::iconnect* conn = nullptr)
      : rec_(rec), conn_(conn) {}
  void on_report(int type, void*, int) override;
  void on_data(int kind, int seq, const char* body, int body_len) override;
  void on_connect(int status) override;
  void on_disconnect(int reason) override;
  void on_release() override;

  std::function<void(int kind, int seq, const std::string& body)> data_hook;
  std::function<void(int status)> connect_hook;
  std::function<void(int reason)> disconnect_hook;

 private:
  Recorder& rec_;
  JZ::network::iconnect* conn_;
};

// An acceptor sink that gives every accepted connection a RecordingSink into the same
// recorder (kept until the test ends) and records the server's own calls.
class RecordingAcceptor : public JZ::network::acceptor_sink {
 public:
  explicit RecordingAcceptor(Recorder& rec) : rec_(rec) {}
  ~RecordingAcceptor() override;
  void on_accept(JZ::network::iconnect* conn) override;
  void on_close() override;
  void on_release() override;

  // Runs inside on_accept with the connection's sink already set.
  std::function<void(JZ::network::iconnect*, RecordingSink*)> accept_hook;
  std::vector<JZ::network::iconnect*> connections() const;

 private:
  Recorder& rec_;
  mutable std::mutex mutex_;
  std::vector<RecordingSink*> sinks_;
  std::vector<JZ::network::iconnect*> conns_;
};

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
