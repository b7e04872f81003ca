// Traffic statistics of one KCP connection: byte counters, the latest smoothed RTT and send
// backlog, and a send rate over windows of about one second. Shared between the loop thread
// (bytes, srtt, backlog) and callers' threads (rate, reset, snapshot): every operation runs
// under the critical section.
#pragma once

#include <windows.h>

#include <stdint.h>

#include "vqnetwork/vqnetwork.h"

namespace JZ {
namespace network {

class net_report {
 public:
  // Milliseconds since system start; replaceable so the rate can be checked without waiting.
  typedef uint64_t (*clock_fn)();

  explicit net_report(clock_fn clock = nullptr);
  virtual ~net_report();

  net_report(const net_report&) = delete;
  net_report& operator=(const net_report&) = delete;

  void add_recv(int n);
  void add_sent(int n);
  void set_srtt(int32_t srtt);
  void set_waitsnd(int32_t waitsnd);
  // Called at every async_write: once a window of at least 999 ms has passed, the rate becomes
  // the kilobits per second sent in it (bits / elapsed ms) and a new window starts.
  void update_rate();
  void reset();
  void snapshot(net_stats* out);

 private:
  CRITICAL_SECTION cs_;
  clock_fn clock_;
  int32_t srtt_ = 0;
  int32_t waitsnd_ = 0;
  int32_t send_rate_ = 0;
  int32_t window_sent_ = 0;
  int32_t window_recv_ = 0;
  int64_t total_sent_ = 0;
  int64_t total_recv_ = 0;
  uint64_t window_start_ = 0;
};

}  // namespace network
}  // namespace JZ
