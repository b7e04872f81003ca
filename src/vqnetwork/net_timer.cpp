#include "net_timer.h"

#include "net_log.h"
#include "uv_error.h"

#include <winsock2.h>
#include <windows.h>

#define NET_LOG_FILE "net_timer"
#define FN(name) "JZ::network::uv_net_timer::" name

namespace JZ {
namespace network {

uv_net_timer::uv_net_timer(net_timer_sink* sink)
    : initialised_(false), sink_(sink), thread_(), wake_open_(false), released_(false),
      pending_(req_none), pending_ms_(0), firing_(false) {
  uv_mutex_init(&mutex_);
}

uv_net_timer::~uv_net_timer() { uv_mutex_destroy(&mutex_); }

void uv_net_timer::set_last_error(int code) { last_error_ = uv_error_text(code); }

void uv_net_timer::schedule(int ms) {
  uv_mutex_lock(&mutex_);
  if (released_) {
    uv_mutex_unlock(&mutex_);
    return;
  }
  if (!initialised_) {
    // First schedule: the timer is started before the thread exists, so the loop never finds
    // itself without work and nothing crosses threads.
    const int r = init(ms);
    uv_mutex_unlock(&mutex_);
    if (r == 0) NET_LOG(log_info, FN("schedule"), "Timer sec:%d", ms);
    return;
  }
  firing_.store(true);
  pending_ = req_schedule;
  pending_ms_ = ms;
  if (wake_open_) uv_async_send(&wake_);
  uv_mutex_unlock(&mutex_);
  NET_LOG(log_info, FN("schedule"), "Timer sec:%d", ms);
}

void uv_net_timer::cancel() {
  uv_mutex_lock(&mutex_);
  if (!initialised_ || released_) {
    uv_mutex_unlock(&mutex_);
    return;
  }
  firing_.store(false);
  pending_ = req_cancel;
  if (wake_open_) uv_async_send(&wake_);
  uv_mutex_unlock(&mutex_);
  NET_LOG(log_info, FN("cancel"), "Timer Cancel.");
}

void uv_net_timer::release() {
  uv_mutex_lock(&mutex_);
  if (released_) {
    uv_mutex_unlock(&mutex_);
    return;
  }
  released_ = true;
  firing_.store(false);
  const bool running = initialised_;
  initialised_ = false;
  // The loop thread deletes the object once both handles have closed; it cannot get there
  // before this signal, because the wake-up handle is still open.
  if (running && wake_open_) uv_async_send(&wake_);
  uv_mutex_unlock(&mutex_);
  if (running) {
    NET_LOG(log_info, FN("release"), "Timer release.");
  } else {
    // Never scheduled (or never got a thread): nothing else refers to the object.
    delete this;
  }
}

// mutex_ held.
int uv_net_timer::init(int ms) {
  int r = uv_loop_init(&loop_);
  if (r != 0) {
    set_last_error(r);
    NET_LOG(log_error, FN("init"), "timer init loop error: %s\n", last_error_.c_str());
    return -1;
  }
  r = uv_timer_init(&loop_, &timer_);
  if (r != 0) {
    set_last_error(r);
    NET_LOG(log_error, FN("init"), "timer uv_timer_init error: %s\n", last_error_.c_str());
    teardown_failed_init();
    return -2;
  }
  timer_.data = this;
  r = uv_async_init(&loop_, &wake_, on_wake);
  if (r != 0) {
    set_last_error(r);
    NET_LOG(log_error, FN("init"), "timer uv_async_init error: %s\n", last_error_.c_str());
    teardown_failed_init();
    return -2;
  }
  wake_.data = this;
  firing_.store(true);
  start_timer(ms);
  r = uv_thread_create(&thread_, on_run, this);
  if (r != 0) {
    set_last_error(r);
    NET_LOG(log_error, FN("init"), "timer uv_thread_create error: %s\n", last_error_.c_str());
    teardown_failed_init();
    return -3;
  }
  // Nobody joins the loop thread; its handle is not needed.
  CloseHandle(thread_);
  wake_open_ = true;
  initialised_ = true;
  return 0;
}

// Closes what a failed init created and completes the closes here; the next schedule starts
// from a fresh loop.
void uv_net_timer::teardown_failed_init() {
  firing_.store(false);
  uv_walk(
      &loop_,
      [](uv_handle_t* h, void*) {
        if (!uv_is_closing(h)) uv_close(h, nullptr);
      },
      nullptr);
  uv_run(&loop_, UV_RUN_DEFAULT);
  uv_loop_close(&loop_);
}

void uv_net_timer::start_timer(int ms) {
  const uint64_t period = ms < 0 ? 0 : static_cast<uint64_t>(ms);
  const int r = uv_timer_start(&timer_, on_tick, period, period);
  if (r != 0) {
    // The timer stays stopped; the object lives on until release().
    set_last_error(r);
    NET_LOG(log_error, FN("schedule"), "timer uv_timer_start error: %s\n",
            uv_error_text(r).c_str());
  }
}

void uv_net_timer::on_run(void* arg) {
  uv_net_timer* self = static_cast<uv_net_timer*>(arg);
  NET_LOG(log_info, FN("on_run"), "Timer begin..");
  uv_run(&self->loop_, UV_RUN_DEFAULT);
  uv_loop_close(&self->loop_);
  delete self;
  NET_LOG(log_info, FN("on_run"), "Timer exit..");
}

void uv_net_timer::on_wake(uv_async_t* handle) {
  uv_net_timer* self = static_cast<uv_net_timer*>(handle->data);
  uv_mutex_lock(&self->mutex_);
  const bool released = self->released_;
  const request req = self->pending_;
  const int ms = self->pending_ms_;
  self->pending_ = req_none;
  if (released) self->wake_open_ = false;
  uv_mutex_unlock(&self->mutex_);
  if (released) {
    uv_close(reinterpret_cast<uv_handle_t*>(&self->timer_), nullptr);
    uv_close(reinterpret_cast<uv_handle_t*>(&self->wake_), nullptr);
    return;
  }
  if (req == req_schedule) {
    self->start_timer(ms);
  } else if (req == req_cancel) {
    uv_timer_stop(&self->timer_);
  }
}

void uv_net_timer::on_tick(uv_timer_t* handle) {
  uv_net_timer* self = static_cast<uv_net_timer*>(handle->data);
  // A cancel or release asked for since the last wake-up already stops the ticks.
  if (self->sink_ && self->firing_.load()) self->sink_->on_timer(self);
}

}  // namespace network
}  // namespace JZ
