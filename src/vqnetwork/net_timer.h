// Repeating timer with its own libuv loop on its own thread.
#pragma once

#include "vqnetwork/vqnetwork.h"

#include <uv.h>

#include <atomic>
#include <string>

namespace JZ {
namespace network {

class uv_net_timer final : public net_timer {
 public:
  explicit uv_net_timer(net_timer_sink* sink);

  // net_timer; any thread, also from inside on_timer. Requests reach the loop thread through
  // a wake-up handle; the loop (and the object) lives until release().
  void schedule(int ms) override;
  void cancel() override;
  void release() override;

 private:
  ~uv_net_timer();

  // Requests carried to the loop thread; the latest schedule or cancel wins.
  enum request { req_none, req_schedule, req_cancel };

  int init(int ms);
  void teardown_failed_init();
  void post(request r, int ms);
  static void on_run(void* arg);
  static void on_wake(uv_async_t* handle);
  static void on_tick(uv_timer_t* handle);
  void start_timer(int ms);
  void set_last_error(int code);

  bool initialised_;  // under mutex_
  std::string last_error_;
  uv_loop_t loop_;
  uv_timer_t timer_;
  net_timer_sink* sink_;
  uv_thread_t thread_;

  uv_async_t wake_;
  uv_mutex_t mutex_;     // guards the fields below and the wake-up handle's life
  bool wake_open_;
  bool released_;
  request pending_;
  int pending_ms_;
  std::atomic<bool> firing_;  // false once cancel or release was asked: no more on_timer
};

}  // namespace network
}  // namespace JZ
