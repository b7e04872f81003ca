// The one recorder of sink calls for every vqnetwork test: the connection and acceptor sinks
// below put each call the library makes into a Recorder, with the thread that made it, and
// the tests wait on and read what came.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "test_waits.h"
#include "thread_end.h"
#include "vqnetwork/vqnetwork.h"

namespace nettest {

using nettest_waits::eventually;
using nettest_waits::kLongWaitMs;

using Clock = std::chrono::steady_clock;

// One sink call as a test sees it.
struct Event {
  std::string what;  // "connect", "disconnect", "data", "report", "release", "accept", "close",
                     // "server_release", ...
  int value = 0;     // status, reason, kind or report type
  int seq = 0;
  std::string body;  // a frame's body, or the bytes of a report
  DWORD thread = 0;
  Clock::time_point at;
  JZ::network::iconnect* conn = nullptr;
  const void* sink = nullptr;  // the sink that took the call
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
  // Calls f with the events under the recorder's lock (nothing copied).
  template <class F>
  auto with_events(F f) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return f(static_cast<const std::vector<Event>&>(events_));
  }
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
  std::map<std::string, size_t> counts_;  // events by name
  // The end of each thread that added an event, taken at its first event.
  std::vector<std::pair<DWORD, ThreadEnd>> threads_;
};

// A frame as a sink received it.
struct Frame {
  int kind;
  int seq;
  std::string body;
};

// A connection sink recording every call; hooks run inside the calls (on the library's thread).
// Made without a recorder it keeps one of its own. The views below show only this sink's calls.
class RecordingSink : public JZ::network::connect_sink {
 public:
  RecordingSink();
  explicit RecordingSink(Recorder& rec, JZ::network::iconnect* conn = nullptr);
  RecordingSink(const RecordingSink&) = delete;
  RecordingSink& operator=(const RecordingSink&) = delete;
  void on_report(int type, void* data, int len) override;
  void on_data(int kind, int seq, const char* body, int body_len) override;
  void on_connect(int status) override;
  void on_disconnect(int reason) override;
  void on_release() override;

  std::vector<Frame> frames() const;
  size_t frame_count() const;
  std::vector<int> connects() const;
  std::vector<int> disconnects() const;
  bool disconnected() const;
  // on_data calls that came after an on_disconnect.
  int data_after_disconnect() const;
  int releases() const;
  // The backlogs of the send-backlog reports, as the library handed them over.
  std::vector<int> backlog_reports() const;
  std::vector<JZ::network::rtt_report> rtts() const;
  Recorder& recorder() { return rec_; }

  std::function<void(int kind, int seq, const std::string& body)> data_hook;
  std::function<void(int status)> connect_hook;
  std::function<void(int reason)> disconnect_hook;
  // Runs after the report is recorded.
  std::function<void(int type)> report_hook;
  // Written into every send-backlog report when not negative.
  std::atomic<int> backlog_override{-1};

 private:
  void record(Event e);
  std::vector<Event> mine(const char* what) const;

  std::unique_ptr<Recorder> own_;
  Recorder& rec_;
  JZ::network::iconnect* conn_;
};

// An acceptor sink that gives every accepted connection a RecordingSink into the same
// recorder (kept until the acceptor sink ends) and records the server's own calls ("accept",
// "close", "server_release"). Made without a recorder it keeps one of its own.
class RecordingAcceptor : public JZ::network::acceptor_sink {
 public:
  RecordingAcceptor();
  explicit RecordingAcceptor(Recorder& rec);
  ~RecordingAcceptor() override;
  void on_accept(JZ::network::iconnect* conn) override;
  void on_close() override;
  void on_release() override;

  // Runs inside on_accept with the connection's sink already set.
  std::function<void(JZ::network::iconnect*, RecordingSink*)> accept_hook;
  std::vector<JZ::network::iconnect*> connections() const;
  size_t accepted_count() const;
  // The i-th accepted connection and its sink.
  JZ::network::iconnect* conn(size_t i) const;
  RecordingSink& events(size_t i) const;
  // The server's own calls in order ("close", "server_release").
  std::vector<std::string> order() const;
  Recorder& recorder() { return rec_; }

 private:
  std::unique_ptr<Recorder> own_;
  Recorder& rec_;
  mutable std::mutex mutex_;
  std::vector<RecordingSink*> sinks_;
  std::vector<JZ::network::iconnect*> conns_;
};

}  // namespace nettest
