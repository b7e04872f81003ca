#include "base_udp.h"

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace JZ {
namespace network {

// One send in flight: freed by its completion.
struct base_udp::send_record {
  uv_udp_send_t req;
  base_udp* endpoint;
  sockaddr_in to;
  std::shared_ptr<std::string> data;
  std::atomic<int>* pending;
};

base_udp::base_udp(udp_callback* owner) : owner_(owner) {
  std::memset(&tick_, 0, sizeof tick_);
  std::memset(&socket_, 0, sizeof socket_);
  std::memset(&bind_addr_, 0, sizeof bind_addr_);
  std::memset(&wakeup_, 0, sizeof wakeup_);
  std::memset(&thread_, 0, sizeof thread_);
}

base_udp::~base_udp() {
  bool running;
  {
    std::lock_guard<std::mutex> lock(task_mutex_);
    running = state_ == state::running;
  }
  if (running) {
    // Freeing a running endpoint from its own loop would pull the loop's memory from under it;
    // owners call abandon() there instead, so reaching this is a fault in the library itself.
    if (on_loop_thread()) std::abort();
    stop();
  }
  delete loop_;
}

int base_udp::start(int port, int interval_ms) {
  {
    std::lock_guard<std::mutex> lock(task_mutex_);
    if (state_ != state::idle) return UV_EALREADY;
  }
  loop_ = new uv_loop_t;
  uv_loop_init(loop_);
  tick_.data = owner_;
  socket_.data = this;
  wakeup_.data = this;
  uv_ip4_addr("0.0.0.0", port, &bind_addr_);

  // AF_INET makes the socket now, so the buffer sizes below apply before the bind.
  int rc = uv_udp_init_ex(loop_, &socket_, AF_INET);
  if (rc != 0) return abandon_start(), rc;
  udp_inited_ = true;
  int size = kSocketBufferSize;
  uv_send_buffer_size(reinterpret_cast<uv_handle_t*>(&socket_), &size);
  size = kSocketBufferSize;
  uv_recv_buffer_size(reinterpret_cast<uv_handle_t*>(&socket_), &size);

  rc = uv_async_init(loop_, &wakeup_, &base_udp::on_wakeup);
  if (rc != 0) return abandon_start(), rc;
  wakeup_inited_ = true;

  rc = uv_udp_bind(&socket_, reinterpret_cast<const sockaddr*>(&bind_addr_), 0);
  if (rc != 0) return abandon_start(), rc;
  rc = uv_udp_recv_start(&socket_, &base_udp::on_alloc, &base_udp::on_read);
  if (rc != 0) return abandon_start(), rc;

  if (interval_ms > 0) {
    uv_timer_init(loop_, &tick_);
    tick_inited_ = true;
    uv_timer_start(&tick_, &base_udp::on_tick, static_cast<uint64_t>(interval_ms),
                   static_cast<uint64_t>(interval_ms));
  }

  {
    // Running before the thread exists, so a post racing the start is queued, not refused.
    std::lock_guard<std::mutex> lock(task_mutex_);
    state_ = state::running;
  }
  rc = uv_thread_create(&thread_, &base_udp::thread_main, this);
  if (rc != 0) return abandon_start(), rc;
  return 0;
}

// A start that failed half-way: close what was opened, let the loop finish those closes on this
// thread and end in the stopped state, so that stop() returns at once and nothing is joined.
void base_udp::abandon_start() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> lock(task_mutex_);
    state_ = state::stopped;
    dropped.swap(tasks_);
  }
  pending_ -= static_cast<int>(dropped.size());
  close_handles();
  uv_run(loop_, UV_RUN_DEFAULT);
  uv_loop_close(loop_);
  delete loop_;
  loop_ = nullptr;
}

int base_udp::post(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(task_mutex_);
  if (state_ != state::running) return -1;
  ++pending_;
  tasks_.push_back(std::move(task));
  return uv_async_send(&wakeup_);
}

int base_udp::send(const char* data, int len, const sockaddr* to) {
  if (len < 0 || (len > 0 && !data) || !to) return UV_EINVAL;
  if (closing_) return UV_ECANCELED;
  send_record* rec = new send_record;
  rec->req.data = rec;
  rec->endpoint = this;
  std::memcpy(&rec->to, to, sizeof rec->to);
  rec->data = std::make_shared<std::string>(data ? data : "", static_cast<size_t>(len));
  rec->pending = &pending_;
  ++pending_;
  uv_buf_t buf = uv_buf_init(&(*rec->data)[0], static_cast<unsigned>(len));
  int rc = uv_udp_send(&rec->req, &socket_, &buf, 1, to, &base_udp::on_send_done);
  if (rc != 0) {
    // Refused at once: no completion will come to free the record.
    --pending_;
    delete rec;
  }
  return rc;
}

int base_udp::stop() {
  int rc;
  {
    std::lock_guard<std::mutex> lock(task_mutex_);
    if (state_ != state::running) return 0;
    if (on_loop_thread()) return -1;
    ++pending_;
    tasks_.push_back([this] { close_handles(); });
    rc = uv_async_send(&wakeup_);
    state_ = state::stopped;
  }
  while (pending_.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  uv_thread_join(&thread_);
  return rc;
}

bool base_udp::on_loop_thread() const {
  return loop_thread_id_.load() == static_cast<unsigned long>(GetCurrentThreadId());
}

int base_udp::local_port() const {
  sockaddr_in addr;
  int len = sizeof addr;
  if (!udp_inited_ ||
      uv_udp_getsockname(&socket_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    return 0;
  return ntohs(addr.sin_port);
}

void base_udp::abandon() {
  if (!on_loop_thread()) return;
  owner_ = nullptr;
  tick_.data = nullptr;
  std::deque<std::function<void()>> dropped;
  bool stopping;
  {
    std::lock_guard<std::mutex> lock(task_mutex_);
    stopping = state_ == state::stopped;
    state_ = state::stopped;
    dropped.swap(tasks_);
  }
  pending_ -= static_cast<int>(dropped.size());
  dropped.clear();  // a task's captures may tell a waiting thread that it will never run
  close_handles();
  // A stop() that marked the endpoint stopped first holds it and joins this thread; were the
  // thread to let itself go as well, its handle would be closed twice. Otherwise that stop()
  // finds the endpoint stopped and returns at once, and the thread frees it.
  if (!stopping) keep_alive_ = weak_from_this().lock();
}

void base_udp::close_handles() {
  closing_ = true;
  auto close = [](uv_handle_t* h) {
    if (!uv_is_closing(h)) uv_close(h, nullptr);
  };
  if (udp_inited_) {
    uv_udp_recv_stop(&socket_);
    // Closing the socket completes every unfinished send with a cancelled status.
    close(reinterpret_cast<uv_handle_t*>(&socket_));
  }
  if (tick_inited_) {
    uv_timer_stop(&tick_);
    close(reinterpret_cast<uv_handle_t*>(&tick_));
  }
  if (wakeup_inited_) close(reinterpret_cast<uv_handle_t*>(&wakeup_));
}

void base_udp::drain() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard<std::mutex> lock(task_mutex_);
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
    --pending_;
  }
}

void base_udp::thread_main(void* arg) {
  base_udp* self = static_cast<base_udp*>(arg);
  self->loop_thread_id_ = static_cast<unsigned long>(GetCurrentThreadId());
  uv_run(self->loop_, UV_RUN_DEFAULT);
  uv_loop_close(self->loop_);
  self->loop_thread_id_ = 0;
  if (std::shared_ptr<base_udp> last = std::move(self->keep_alive_)) {
    // Abandoned: nobody joins this thread, and the endpoint goes with it.
#ifdef _WIN32
    CloseHandle(self->thread_);
#else
    pthread_detach(self->thread_);
#endif
  }
}

void base_udp::on_wakeup(uv_async_t* handle) { static_cast<base_udp*>(handle->data)->drain(); }

void base_udp::on_alloc(uv_handle_t* handle, size_t, uv_buf_t* buf) {
  base_udp* self = static_cast<base_udp*>(handle->data);
  *buf = uv_buf_init(self->recv_buffer_, kRecvBufferSize);
}

void base_udp::on_read(uv_udp_t* handle, ssize_t nread, const uv_buf_t* buf, const sockaddr* addr,
                       unsigned flags) {
  // Errors, "nothing more to read" (0 without an address), empty datagrams and datagrams that
  // did not fit the buffer (cut short by the system) are not passed on.
  if (nread <= 0 || !addr || nread > kRecvBufferSize || (flags & UV_UDP_PARTIAL)) return;
  base_udp* self = static_cast<base_udp*>(handle->data);
  if (self->owner_) self->owner_->on_recv(buf->base, static_cast<int>(nread), addr);
}

void base_udp::on_tick(uv_timer_t* handle) {
  udp_callback* owner = static_cast<udp_callback*>(handle->data);
  if (owner) owner->on_timer();
}

void base_udp::on_send_done(uv_udp_send_t* req, int status) {
  send_record* rec = static_cast<send_record*>(req->data);
  // The endpoint's owner of now: an abandoned endpoint has none.
  if (udp_callback* owner = rec->endpoint->owner_)
    owner->on_sent(status, reinterpret_cast<const sockaddr*>(&rec->to));
  std::atomic<int>* pending = rec->pending;
  delete rec;
  --*pending;
}

}  // namespace network
}  // namespace JZ
