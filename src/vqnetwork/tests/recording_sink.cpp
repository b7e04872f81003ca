/*
 * These classes record every call the networking library makes on a test's sinks into a shared
 * Recorder, and give tests views over what came. RecordingSink and RecordingAcceptor turn each
 * call into an Event tagged with the sink and connection. Recorder::add then stamps the calling
 * thread and time, appends the event and bumps a per-name count under one mutex, and wakes every
 * waiter. Tests block in wait or wait_count, or read snapshots and filter under the lock through
 * with_events. When a Recorder ends, it waits for each other thread that recorded into it, so the
 * acceptor ends its own recorder before deleting the per-connection sinks.
 */
#include "recording_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

namespace nettest {

// The destroying thread is skipped because it cannot wait for its own end. Each other thread gets
// its own kLongWaitMs, and a late thread only adds a test failure, so the remaining threads are
// still waited for.
Recorder::~Recorder() {
  for (const auto& t : threads_) {
    if (t.first != GetCurrentThreadId() && !t.second.wait(kLongWaitMs)) {
      ADD_FAILURE() << "thread " << t.first << ", which called a sink, still runs "
                    << kLongWaitMs << " ms after its recorder's end";
    }
  }
}

// The time is taken before the lock. Between threads, at can therefore be slightly out of step
// with the order of events_.
void Recorder::add(Event e) {
  e.thread = GetCurrentThreadId();
  e.at = Clock::now();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A thread is looked up by id with a linear scan. Its ThreadEnd is taken only at its first
    // event.
    const bool known =
        std::any_of(threads_.begin(), threads_.end(),
                    [&](const std::pair<DWORD, ThreadEnd>& t) { return t.first == e.thread; });
    if (!known) {
      ThreadEnd end = ThreadEnd::of_this_thread();
      // If no valid ThreadEnd could be taken, the thread is not stored. Its next event tries
      // again, since it is still unknown.
      if (end.valid()) threads_.emplace_back(e.thread, std::move(end));
    }
    ++counts_[e.what];
    events_.push_back(std::move(e));
  }
  // Notifying after the lock is released lets waiters wake straight into a free mutex. Each waiter
  // re-checks its own predicate.
  cv_.notify_all();
}

// Returns a copy, so callers can iterate while other threads keep adding.
std::vector<Event> Recorder::events() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

// pred runs with the recorder's mutex held. Calling back into this recorder from pred would
// deadlock, since std::mutex is not recursive.
bool Recorder::wait(const std::function<bool(const std::vector<Event>&)>& pred,
                    int timeout_ms) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                      [&] { return pred(events_); });
}

// Checks only the per-name count, so waiting for the n-th event of a name never scans events_.
bool Recorder::wait_count(const std::string& what, size_t n, int timeout_ms) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
    auto it = counts_.find(what);
    return it != counts_.end() && it->second >= n;
  });
}

size_t Recorder::count(const std::string& what) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = counts_.find(what);
  return it == counts_.end() ? 0 : it->second;
}

// Copies all events once, then filters the copy by name.
std::vector<Event> Recorder::named(const std::string& what) const {
  std::vector<Event> out;
  for (const Event& e : events()) {
    if (e.what == what) out.push_back(e);
  }
  return out;
}

// Only connect and disconnect carry their value. For example, connect with status 0, two data
// frames and a release give "connect(0) data data release".
std::string Recorder::sequence() const {
  std::ostringstream out;
  bool first = true;
  for (const Event& e : events()) {
    if (!first) out << ' ';
    first = false;
    out << e.what;
    if (e.what == "connect" || e.what == "disconnect") out << '(' << e.value << ')';
  }
  return out.str();
}

// own_ is declared before rec_, so it is built first and rec_ can bind to the recorder it owns.
RecordingSink::RecordingSink() : own_(new Recorder), rec_(*own_), conn_(nullptr) {}

// own_ stays empty here, so rec must outlive this sink.
RecordingSink::RecordingSink(Recorder& rec, JZ::network::iconnect* conn) : rec_(rec), conn_(conn) {}

void RecordingSink::record(Event e) {
  e.conn = conn_;
  e.sink = this;
  rec_.add(std::move(e));
}

void RecordingSink::on_report(int type, void* data, int len) {
  Event e;
  e.what = "report";
  e.value = type;
  // The body stays empty when data is null or len is not positive. Otherwise it holds the report's
  // bytes as the library passed them, before any override below.
  if (data && len > 0) e.body.assign(static_cast<const char*>(data), static_cast<size_t>(len));
  // The override is written into the library's buffer after the copy. backlog_reports therefore
  // still shows the library's own value.
  if (type == JZ::network::report_send_backlog && data && backlog_override >= 0)
    *static_cast<int*>(data) = backlog_override;
  record(std::move(e));
  if (report_hook) report_hook(type);
}

void RecordingSink::on_data(int kind, int seq, const char* body, int body_len) {
  Event e;
  e.what = "data";
  e.value = kind;
  e.seq = seq;
  e.body.assign(body, body_len);
  // The hook runs before the event is recorded. A test that sees the "data" count reach n knows
  // the hook for that frame has already finished.
  if (data_hook) data_hook(kind, seq, e.body);
  record(std::move(e));
}

void RecordingSink::on_connect(int status) {
  Event e;
  e.what = "connect";
  e.value = status;
  record(std::move(e));
  // Connect and disconnect hooks run after recording, so the event is visible before any write the
  // hook makes.
  if (connect_hook) connect_hook(status);
}

void RecordingSink::on_disconnect(int reason) {
  Event e;
  e.what = "disconnect";
  e.value = reason;
  record(std::move(e));
  if (disconnect_hook) disconnect_hook(reason);
}

void RecordingSink::on_release() {
  Event e;
  e.what = "release";
  record(std::move(e));
}

// Filters this sink's events by name under the recorder's lock. Only the matches are copied.
std::vector<Event> RecordingSink::mine(const char* what) const {
  return rec_.with_events([&](const std::vector<Event>& all) {
    std::vector<Event> out;
    for (const Event& e : all)
      if (e.sink == this && e.what == what) out.push_back(e);
    return out;
  });
}

std::vector<Frame> RecordingSink::frames() const {
  std::vector<Frame> out;
  for (const Event& e : mine("data")) out.push_back({e.value, e.seq, e.body});
  return out;
}

// Counts without copying events, which keeps polling loops that call it repeatedly cheap.
size_t RecordingSink::frame_count() const {
  return rec_.with_events([&](const std::vector<Event>& all) {
    return static_cast<size_t>(std::count_if(all.begin(), all.end(), [&](const Event& e) {
      return e.sink == this && e.what == "data";
    }));
  });
}

std::vector<int> RecordingSink::connects() const {
  std::vector<int> out;
  for (const Event& e : mine("connect")) out.push_back(e.value);
  return out;
}

std::vector<int> RecordingSink::disconnects() const {
  std::vector<int> out;
  for (const Event& e : mine("disconnect")) out.push_back(e.value);
  return out;
}

bool RecordingSink::disconnected() const { return !mine("disconnect").empty(); }

// Once this sink's first disconnect is seen, every later data event counts, including frames after
// a reconnect. For example, connect, disconnect, connect, data gives 1.
int RecordingSink::data_after_disconnect() const {
  return rec_.with_events([&](const std::vector<Event>& all) {
    bool ended = false;
    int n = 0;
    for (const Event& e : all) {
      if (e.sink != this) continue;
      if (e.what == "disconnect") ended = true;
      if (e.what == "data" && ended) ++n;
    }
    return n;
  });
}

int RecordingSink::releases() const { return static_cast<int>(mine("release").size()); }

std::vector<int> RecordingSink::backlog_reports() const {
  std::vector<int> out;
  for (const Event& e : mine("report")) {
    int backlog = 0;
    // Reports whose body is not exactly an int, including reports that came with no data, are
    // skipped.
    if (e.value != JZ::network::report_send_backlog || e.body.size() != sizeof backlog) continue;
    std::memcpy(&backlog, e.body.data(), sizeof backlog);
    out.push_back(backlog);
  }
  return out;
}

std::vector<JZ::network::rtt_report> RecordingSink::rtts() const {
  std::vector<JZ::network::rtt_report> out;
  for (const Event& e : mine("report")) {
    JZ::network::rtt_report r;
    // Only rtt reports whose body has exactly the size of rtt_report are copied out.
    if (e.value != JZ::network::report_rtt || e.body.size() != sizeof r) continue;
    std::memcpy(&r, e.body.data(), sizeof r);
    out.push_back(r);
  }
  return out;
}

RecordingAcceptor::RecordingAcceptor() : own_(new Recorder), rec_(*own_) {}

RecordingAcceptor::RecordingAcceptor(Recorder& rec) : rec_(rec) {}

RecordingAcceptor::~RecordingAcceptor() {
  // The owned recorder ends first and waits for the library's threads, so no thread can still call
  // a sink deleted on the next line. With an outside recorder, own_ is empty and the sinks go
  // right away.
  own_.reset();  // its threads have ended before their sinks go
  for (RecordingSink* s : sinks_) delete s;
}

void RecordingAcceptor::on_accept(JZ::network::iconnect* conn) {
  // Each accepted connection gets its own sink on the shared recorder. The acceptor deletes it in
  // its destructor.
  RecordingSink* sink = new RecordingSink(rec_, conn);
  // The sink is set, and both lists are updated, before "accept" is recorded. A test that saw
  // "accept" n times therefore finds the n-th sink at index n - 1.
  conn->set_sink(sink);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sinks_.push_back(sink);
    conns_.push_back(conn);
  }
  Event e;
  e.what = "accept";
  e.conn = conn;
  e.sink = this;
  rec_.add(e);
  if (accept_hook) accept_hook(conn, sink);
}

void RecordingAcceptor::on_close() {
  Event e;
  e.what = "close";
  e.sink = this;
  rec_.add(e);
}

void RecordingAcceptor::on_release() {
  Event e;
  e.what = "server_release";
  e.sink = this;
  rec_.add(e);
}

std::vector<JZ::network::iconnect*> RecordingAcceptor::connections() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return conns_;
}

size_t RecordingAcceptor::accepted_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return conns_.size();
}

// at() throws std::out_of_range for an index not yet accepted.
JZ::network::iconnect* RecordingAcceptor::conn(size_t i) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return conns_.at(i);
}

// The reference outlives the lock. This holds because sinks are deleted only in the acceptor's
// destructor.
RecordingSink& RecordingAcceptor::events(size_t i) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return *sinks_.at(i);
}

// Keeps the acceptor's own close and server_release calls, in the order they were recorded.
std::vector<std::string> RecordingAcceptor::order() const {
  return rec_.with_events([&](const std::vector<Event>& all) {
    std::vector<std::string> out;
    for (const Event& e : all)
      if (e.sink == this && (e.what == "close" || e.what == "server_release")) out.push_back(e.what);
    return out;
  });
}

}  // namespace nettest
