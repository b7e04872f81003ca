// The wake-up handle of a libuv loop that runs on its own thread, as other threads see it: it is
// signalled only while open. The loop thread closes it (after set_open(false)) when the loop
// winds down.
#pragma once

#include <uv.h>

namespace JZ {
namespace network {

class LoopWake {
 public:
  LoopWake() : open_(false) { uv_mutex_init(&mutex_); }
  ~LoopWake() { uv_mutex_destroy(&mutex_); }
  LoopWake(const LoopWake&) = delete;
  LoopWake& operator=(const LoopWake&) = delete;

  // Any thread: signals the handle unless it is closed or being closed.
  void signal() {
    // The test of open_ and the signal are one step under a leaf lock of their own, against
    // the loop thread closing the handle; a lock of its own keeps the signal (a system call)
    // out of the locks that the loop's callbacks take.
    uv_mutex_lock(&mutex_);
    if (open_) uv_async_send(&handle);
    uv_mutex_unlock(&mutex_);
  }
  void set_open(bool open) {
    uv_mutex_lock(&mutex_);
    open_ = open;
    uv_mutex_unlock(&mutex_);
  }

  uv_async_t handle;

 private:
  uv_mutex_t mutex_;  // leaf lock over open_ and the signal
  bool open_;
};

// Starts the close of every handle of the loop that is not closing yet, each with on_close.
inline void close_loop_handles(uv_loop_t* loop, uv_close_cb on_close) {
  uv_walk(
      loop,
      [](uv_handle_t* h, void* arg) {
        if (!uv_is_closing(h)) uv_close(h, *static_cast<uv_close_cb*>(arg));
      },
      &on_close);
}

}  // namespace network
}  // namespace JZ
