/*
 * Keeps a connection's traffic counters and turns the bytes sent in windows of about one second
 * into a send rate; every member takes the critical section through section_lock, so calls from
 * different threads never interleave inside one.
 */
#include "net_report.h"

namespace JZ {
namespace network {

namespace {

// Default clock: milliseconds since system start.
uint64_t tick_count() { return GetTickCount64(); }

// The window counters are 32-bit and may wrap on a long window; signed overflow is undefined.
int32_t wrap_add(int32_t a, int n) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(n));
}

class section_lock {
 public:
  explicit section_lock(CRITICAL_SECTION* cs) : cs_(cs) { EnterCriticalSection(cs_); }
  ~section_lock() { LeaveCriticalSection(cs_); }

 private:
  CRITICAL_SECTION* cs_;
};

}  // namespace

// A null clock falls back to tick_count; the first window starts at construction.
net_report::net_report(clock_fn clock) : clock_(clock ? clock : &tick_count) {
  InitializeCriticalSection(&cs_);
  window_start_ = clock_();
}

net_report::~net_report() { DeleteCriticalSection(&cs_); }

void net_report::add_recv(int n) {
  section_lock lock(&cs_);
  total_recv_ += n;
  window_recv_ = wrap_add(window_recv_, n);
}

void net_report::add_sent(int n) {
  section_lock lock(&cs_);
  total_sent_ += n;
  window_sent_ = wrap_add(window_sent_, n);
}

void net_report::set_srtt(int32_t srtt) {
  section_lock lock(&cs_);
  srtt_ = srtt;
}

void net_report::set_waitsnd(int32_t waitsnd) {
  section_lock lock(&cs_);
  waitsnd_ = waitsnd;
}

void net_report::update_rate() {
  section_lock lock(&cs_);
  uint64_t now = clock_();
  // The difference is cut to 32 bits before the test. Example: 125000 bytes over 1000 ms gives
  // 125000 * 8 / 1000 = 1000 kilobits per second.
  int32_t elapsed = static_cast<int32_t>(static_cast<uint32_t>(now - window_start_));
  // Shorter windows keep counting and leave the previous rate in place.
  if (elapsed < 999) return;
  window_recv_ = 0;
  // Bits per millisecond is kilobits per second.
  send_rate_ = static_cast<int32_t>(static_cast<double>(window_sent_) * 8.0 / elapsed);
  window_sent_ = 0;
  window_start_ = now;
}

void net_report::reset() {
  section_lock lock(&cs_);
  srtt_ = waitsnd_ = send_rate_ = window_sent_ = window_recv_ = 0;
  total_sent_ = total_recv_ = 0;
  // The rate window restarts from now, not from the old start.
  window_start_ = clock_();
}

void net_report::snapshot(net_stats* out) {
  section_lock lock(&cs_);
  out->srtt = srtt_;
  out->waitsnd = waitsnd_;
  out->send_rate = send_rate_;
  out->total_sent = total_sent_;
  out->total_recv = total_recv_;
}

}  // namespace network
}  // namespace JZ
