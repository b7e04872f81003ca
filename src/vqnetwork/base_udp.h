// One bound IPv4 UDP socket with its own libuv loop on a thread of its own, a queue of tasks that
// other threads hand to that loop, and an optional repeating tick. The owner (udp_callback)
// receives every datagram, send completion and tick on the loop thread.
#pragma once

#include <uv.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "udp_callback.h"

namespace JZ {
namespace network {

class base_udp : public std::enable_shared_from_this<base_udp> {
 public:
  static constexpr int kRecvBufferSize = 4096;
  static constexpr int kSocketBufferSize = 4 * 1024 * 1024;

  explicit base_udp(udp_callback* owner);
  // Stops a still-running endpoint first, then frees the loop and any tasks left. It must not
  // run on the endpoint's own loop thread while the endpoint runs (that loop would go on using
  // the freed object): an owner that goes away there calls abandon() instead.
  virtual ~base_udp();

  base_udp(const base_udp&) = delete;
  base_udp& operator=(const base_udp&) = delete;

  // Binds 0.0.0.0:port (0: the system chooses) and starts the loop thread; interval > 0 also
  // starts a tick of that many ms. 0 or a libuv error; after an error nothing runs and stop()
  // returns 0 at once. An endpoint starts once: a second call returns UV_EALREADY.
  int start(int port, int interval_ms);
  // Queues a task for the loop thread; any thread. -1 once stopped (the task is discarded),
  // else the result of waking the loop.
  int post(std::function<void()> task);
  // Sends a copy of data to `to`; loop thread only. libuv's result.
  int send(const char* data, int len, const sockaddr* to);
  // Closes the socket, waits for every queued task and send to finish and joins the loop
  // thread. 0 when not running; -1 when called on the loop thread (it would wait for itself);
  // else the result of waking the loop.
  int stop();
  // Loop thread only, for an owner that is going away from inside one of its own callbacks: the
  // owner is called no more, queued tasks are dropped, sends are refused, the handles close and
  // the loop winds down by itself. An endpoint held by a shared pointer keeps itself alive until
  // its thread has ended and then frees itself, unless a stop() on another thread has already
  // marked it stopped: that caller holds it and joins the thread.
  void abandon();

  uv_udp_t* handle() { return &socket_; }
  bool on_loop_thread() const;
  // The bound port in host order, or 0 (only meaningful after a successful start).
  int local_port() const;

 private:
  struct send_record;

  static void on_wakeup(uv_async_t* handle);
  static void on_alloc(uv_handle_t* handle, size_t suggested, uv_buf_t* buf);
  static void on_read(uv_udp_t* handle, ssize_t nread, const uv_buf_t* buf, const sockaddr* addr,
                      unsigned flags);
  static void on_tick(uv_timer_t* handle);
  static void on_send_done(uv_udp_send_t* req, int status);
  static void thread_main(void* arg);

  void drain();
  void close_handles();
  void abandon_start();

  std::deque<std::function<void()>> tasks_;
  std::mutex task_mutex_;
  std::atomic<int> pending_{0};
  udp_callback* owner_;
  uv_loop_t* loop_ = nullptr;
  uv_timer_t tick_;
  uv_udp_t socket_;
  sockaddr_in bind_addr_;
  uv_async_t wakeup_;
  uv_thread_t thread_;
  // Guarded by task_mutex_: post works only while running, and stop moves to stopped in the same
  // locked step as queueing the close task, so no task can land behind it.
  enum class state { idle, running, stopped };
  state state_ = state::idle;
  bool udp_inited_ = false;
  bool wakeup_inited_ = false;
  bool tick_inited_ = false;
  bool thread_started_ = false;
  bool closing_ = false;                 // loop thread: the handles are closing
  std::shared_ptr<base_udp> keep_alive_;  // set by abandon(); let go when the thread ends
  std::atomic<unsigned long> loop_thread_id_{0};
  char recv_buffer_[kRecvBufferSize];
};

}  // namespace network
}  // namespace JZ
