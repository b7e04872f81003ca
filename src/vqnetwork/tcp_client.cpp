#include "tcp_client.h"

#include "net_log.h"
#include "uv_error.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <stdio.h>

#define NET_LOG_FILE "tcp_client"
#define FN(name) "JZ::network::TCPClient::" name

namespace JZ {
namespace network {

namespace {

constexpr uint64_t kFillLogIntervalMs = 1000;

}  // namespace

TCPClient::TCPClient()
    : sink_(nullptr), context_(new ConnContext(this)), not_running_(true),
      close_requested_(false), released_(false), thread_(), state_(state_idle),
      reconnecting_(false), reconnect_delay_(kFirstDelayMs), port_(0), loop_alive_(false),
      started_(false), last_fill_log_(0), loop_thread_id_(0), closing_(false),
      handle_open_(false), loss_close_(false), tearing_down_(false), writes_in_flight_(0),
      opt_nodelay_(-1), opt_keepalive_(-1), opts_dirty_(false) {
  int r = uv_loop_init(&loop_);
  if (r != 0) {
    set_last_error(r);
    NET_LOG(log_error, FN("TCPClient"), "uv_loop_init, error: %s\n", last_error_.c_str());
  }
  r = ring_.init_status();
  if (r != 0) {
    set_last_error(r);
    NET_LOG(log_error, FN("TCPClient"), "uv_mutex_init, error: %s", last_error_.c_str());
  }
  uv_mutex_init(&life_mutex_);
  connect_req_.data = this;
}

TCPClient::~TCPClient() {
  delete context_;
  uv_loop_close(&loop_);
  uv_mutex_destroy(&life_mutex_);
  NET_LOG(log_info, FN("~TCPClient"), "Tcp client fini.");
}

void TCPClient::set_last_error(int code) { last_error_ = uv_error_text(code); }

bool TCPClient::on_loop_thread() const {
  return loop_thread_id_.load(std::memory_order_relaxed) == GetCurrentThreadId();
}

// ---- iconnect ------------------------------------------------------------------------------

void TCPClient::set_sink(connect_sink* sink) { sink_.store(sink); }

int TCPClient::async_write(const void* body, unsigned len, int kind, int seq) {
  if (close_requested_.load()) {
    NET_LOG(log_error, FN("async_write"), "tcp write socket closed.");
    return net_refused;
  }
  // Refusals of a full ring are logged at most once a second: a writer that retries until
  // there is room would otherwise write a line per attempt.
  const int r = ring_.queue(body, len, kind, seq);
  if (r == net_ring_full) {
    const uint64_t now = GetTickCount64();
    uint64_t last = last_fill_log_.load(std::memory_order_relaxed);
    if ((last == 0 || now - last >= kFillLogIntervalMs) &&
        last_fill_log_.compare_exchange_strong(last, now)) {
      NET_LOG(log_error, FN("async_write"), "tcp write buffer fill.");
    }
    return r;
  }
  if (r != net_ok) return r;
  // On the loop thread the flush that follows every sink call sends the frame.
  if (!on_loop_thread()) wake_.signal();
  return net_ok;
}

int TCPClient::connect(const char* host, int port) { return Connect(host, port); }

int TCPClient::set_opt(int type, int* value, int size) {
  if (size != 4 || value == nullptr) return net_refused;
  NET_LOG(log_info, FN("set_opt"), "@@ tcp client set_opt type:%d, v:%d, size:%d", type, *value,
          4);
  switch (type) {
    case opt_nodelay:
      opt_nodelay_.store((*value & 0xFF) != 0 ? 1 : 0);
      break;
    case opt_keepalive:
      opt_keepalive_.store(*value < 0 ? 0 : *value);
      break;
    default:
      return net_ok;
  }
  // The handle belongs to the loop thread: the option is applied there, now and after every
  // reconnection.
  opts_dirty_.store(true);
  wake_.signal();
  return net_ok;
}

int TCPClient::get_opt(int type, int* value, int size) {
  if (size != 4 || value == nullptr) return net_refused;
  NET_LOG(log_info, FN("get_opt"), "@@ tcp client get_opt type:%d, v:%d, size:%d", type, *value,
          4);
  switch (type) {
    case opt_send_pending:
      *value = ring_.used();
      break;
    case opt_get_send_buffer:
      *value = kMaxFrame;
      break;
    default:
      break;
  }
  return net_ok;
}

int TCPClient::disconnect() {
  if (!not_running_.load() && !close_requested_.exchange(true)) wake_.signal();
  return net_ok;
}

int TCPClient::release() {
  uv_mutex_lock(&life_mutex_);
  if (released_) {
    uv_mutex_unlock(&life_mutex_);
    return net_ok;
  }
  released_ = true;
  const bool alive = loop_alive_;
  // Signalled under the life lock: the loop thread cannot finish the object meanwhile.
  if (alive && !close_requested_.exchange(true)) wake_.signal();
  uv_mutex_unlock(&life_mutex_);
  if (!alive) {
    if (connect_sink* s = sink_.load()) s->on_release();
    delete this;
  }
  return net_ok;
}

int TCPClient::get_report(net_stats*) { return net_refused; }

// ---- set-up, caller's thread --------------------------------------------------------------

int TCPClient::Connect(const char* host, int port) {
  if (started_ || !init()) return -1;
  NET_LOG(log_info, FN("Connect"), "@@ ipv4 connect. ip:%s, port:%d", host ? host : "", port);

  std::string address;
  addrinfo hints = {};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (host != nullptr && getaddrinfo(host, nullptr, &hints, &found) == 0 && found != nullptr) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(
        &reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr);
    char text[16];
    snprintf(text, sizeof text, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    address = text;
  }
  if (found) freeaddrinfo(found);
  address_ = address;
  port_ = port;

  sockaddr_in addr;
  int r = uv_ip4_addr(address_.c_str(), port_, &addr);
  if (r == 0 && address_.empty()) r = UV_EINVAL;
  if (r != 0) {
    set_last_error(r);
    NET_LOG(log_error, FN("Connect"), "uv_ip4_addr, error:%s", last_error_.c_str());
    finish_setup_failure();
    return -2;
  }
  r = uv_tcp_connect(&connect_req_, &context_->tcp, reinterpret_cast<const sockaddr*>(&addr),
                     AfterConnect);
  if (r != 0) {
    set_last_error(r);
    NET_LOG(log_error, FN("Connect"), "uv_tcp_connect, error:%s", last_error_.c_str());
    finish_setup_failure();
    return -3;
  }
  uv_mutex_lock(&life_mutex_);
  loop_alive_ = true;
  uv_mutex_unlock(&life_mutex_);
  started_ = true;
  r = uv_thread_create(&thread_, run, this);
  if (r != 0) {
    uv_mutex_lock(&life_mutex_);
    loop_alive_ = false;
    uv_mutex_unlock(&life_mutex_);
    started_ = false;
    set_last_error(r);
    NET_LOG(log_error, FN("Connect"), "uv_thread_create, error:%s", last_error_.c_str());
    finish_setup_failure();
    return -4;
  }
  // Nobody joins the loop thread; its handle is not needed.
  CloseHandle(thread_);
  NET_LOG(log_info, FN("Connect"), "== ipv4 connect.");
  return 0;
}

bool TCPClient::init() {
  if (!not_running_.load()) return false;
  NET_LOG(log_info, FN("init"), "@@ Init start.");
  closing_ = false;
  int r = uv_async_init(&loop_, &wake_.handle, on_wake);
  if (r != 0) {
    set_last_error(r);
    NET_LOG(log_error, FN("init"), "uv_async_init, error:%s", last_error_.c_str());
    return false;
  }
  wake_.handle.data = this;
  r = uv_tcp_init(&loop_, &context_->tcp);
  if (r != 0) {
    set_last_error(r);
    NET_LOG(log_error, FN("init"), "uv_tcp_init, error:%s", last_error_.c_str());
    finish_setup_failure();
    return false;
  }
  handle_open_ = true;
  context_->tcp.data = context_;
  context_->owner = this;
  context_->sync->set_callback(deliver_frame, context_);
  r = uv_timer_init(&loop_, &reconnect_timer_);
  if (r != 0) {
    set_last_error(r);
    NET_LOG(log_error, FN("init"), "uv_timer_init, error:%s", last_error_.c_str());
    finish_setup_failure();
    return false;
  }
  reconnect_timer_.data = this;
  wake_.set_open(true);
  not_running_.store(false);
  NET_LOG(log_info, FN("init"), "@@ Init end.");
  return true;
}

// A set-up that started no loop thread: close what was initialised and let the loop complete
// the closes here, so that the object is not running again and release() can finish it.
void TCPClient::finish_setup_failure() {
  tearing_down_ = true;
  wake_.set_open(false);
  close_loop_handles(&loop_, AfterClientClose);
  uv_run(&loop_, UV_RUN_DEFAULT);
  handle_open_ = false;
  tearing_down_ = false;
  not_running_.store(true);
}

// ---- loop thread ----------------------------------------------------------------------------

void TCPClient::run(void* arg) {
  TCPClient* self = static_cast<TCPClient*>(arg);
  self->loop_thread_id_.store(GetCurrentThreadId());
  NET_LOG(log_info, FN("run"), "Tcp runing. begin");
  const int r = uv_run(&self->loop_, UV_RUN_DEFAULT);
  if (r != 0) {
    NET_LOG(log_error, FN("run"), "run, error:%s", uv_error_text(r).c_str());
  }
  uv_mutex_lock(&self->life_mutex_);
  bool released = self->released_;
  uv_mutex_unlock(&self->life_mutex_);
  if (!released) {
    if (connect_sink* s = self->sink_.load()) s->on_disconnect(0);
    uv_mutex_lock(&self->life_mutex_);
    released = self->released_;
    self->loop_alive_ = false;
    self->not_running_.store(true);
    uv_mutex_unlock(&self->life_mutex_);
    // Unless released meanwhile, release() may now finish the object on another thread.
  }
  if (released) {
    if (connect_sink* s = self->sink_.load()) s->on_release();
    delete self;
  }
  NET_LOG(log_info, FN("run"), "Tcp runing. exit");
}

void TCPClient::on_wake(uv_async_t* handle) {
  TCPClient* self = static_cast<TCPClient*>(handle->data);
  if (self->close_requested_.load()) {
    self->closeinl();
    return;
  }
  if (self->opts_dirty_.load() && self->state_ == state_connected) self->apply_options();
  self->send_inl(nullptr);
}

void TCPClient::closeinl() {
  if (not_running_.load() || closing_) return;
  closing_ = true;
  reconnecting_ = false;
  loss_close_ = false;
  reconnect_delay_ = kFirstDelayMs;
  uv_timer_stop(&reconnect_timer_);
  wake_.set_open(false);
  close_loop_handles(&loop_, AfterClientClose);
  NET_LOG(log_info, FN("closeinl"), "Tcp client close.");
}

void TCPClient::AfterConnect(uv_connect_t* req, int status) {
  TCPClient* self = static_cast<TCPClient*>(req->data);
  if (status != 0) {
    self->attempt_failed(status, true);
    return;
  }
  uv_stream_t* stream = reinterpret_cast<uv_stream_t*>(&self->context_->tcp);
  if (self->closing_) return;  // the handle is already closing; the loop is ending
  const int r = uv_read_start(stream, alloc_conn_read, AfterRecv);
  if (r != 0) {
    // A connection that cannot be read is a failed attempt.
    self->set_last_error(r);
    NET_LOG(log_error, FN("AfterConnect"), "Client uv_read_start error:%s",
            self->last_error_.c_str());
    self->attempt_failed(r, true);
    return;
  }
  self->state_ = state_connected;
  if (self->reconnecting_) {
    // Frames queued for the lost connection carry the old connection's numbering: they must
    // not reach the new one. Frames written from on_connect(0) below go out.
    self->ring_.clear();
    NET_LOG(log_info, FN("AfterConnect"), "reconnect succeed.");
    self->reconnecting_ = false;
    self->reconnect_delay_ = kFirstDelayMs;
    uv_timer_stop(&self->reconnect_timer_);
  }
  self->opts_dirty_.store(false);
  self->apply_options();
  if (connect_sink* s = self->sink_.load()) s->on_connect(0);
  self->send_inl(nullptr);
  NET_LOG(log_info, FN("AfterConnect"), "Client ok.");
}

// A failed attempt: close its handle (it is initialised again for the next attempt), keep the
// reconnection schedule going, then report the status.
void TCPClient::attempt_failed(int status, bool close_handle) {
  state_ = state_failed;
  // A set-up torn down on the caller's thread keeps its own error and reports it through
  // connect()'s result; its cancelled attempt is no news.
  if (tearing_down_) return;
  set_last_error(status);
  NET_LOG(log_error, FN("AfterConnect"), "Connect error:%s", last_error_.c_str());
  uv_handle_t* h = reinterpret_cast<uv_handle_t*>(&context_->tcp);
  if (close_handle && handle_open_ && !uv_is_closing(h)) {
    loss_close_ = false;
    uv_close(h, AfterClientClose);
  }
  if (reconnecting_ && !closing_) restart_timer_doubled(true);
  if (connect_sink* s = sink_.load()) s->on_connect(status);
}

void TCPClient::restart_timer_doubled(bool capped) {
  uv_timer_stop(&reconnect_timer_);
  int64_t next = reconnect_delay_ * 2;
  if (capped) next = std::min<int64_t>(next, kMaxDelayMs);
  // Uncapped doubling (attempts that fail before they start) stops short of overflowing.
  if (next > (int64_t(1) << 40)) next = int64_t(1) << 40;
  reconnect_delay_ = next;
  const int r = uv_timer_start(&reconnect_timer_, ReconnectTimer, reconnect_delay_,
                               reconnect_delay_);
  if (r != 0) {
    set_last_error(r);
    NET_LOG(log_error, FN("AfterConnect"), "uv_timer_start, error:%s", last_error_.c_str());
  }
}

void TCPClient::AfterRecv(uv_stream_t* stream, ssize_t nread, const uv_buf_t* buf) {
  ConnContext* ctx = reinterpret_cast<ConnContext*>(stream);
  TCPClient* self = static_cast<TCPClient*>(ctx->owner);
  if (nread < 0) {
    self->lose_connection(static_cast<int>(nread));
    return;
  }
  if (nread == 0) {
    self->send_inl(nullptr);
    return;
  }
  const int r = ctx->sync->recvdata(buf->base, static_cast<int>(nread));
  if (r != 0) {
    self->lose_connection(r - 100);
    return;
  }
  // Frames written from on_data go out now.
  self->send_inl(nullptr);
}

void TCPClient::deliver_frame(const packet_header* header, const char* body, void* user) {
  ConnContext* ctx = static_cast<ConnContext*>(user);
  TCPClient* self = static_cast<TCPClient*>(ctx->owner);
  if (connect_sink* s = self->sink_.load()) {
    s->on_data(static_cast<int>(header->kind), static_cast<int>(header->seq), body,
               static_cast<int>(header->body_len));
  }
}

// An established connection has gone (read error, frame error or failed write): report it,
// close the stream and reconnect once the close has completed.
void TCPClient::lose_connection(int reason) {
  if (state_ != state_connected || closing_) return;
  state_ = state_failed;
  uv_handle_t* h = reinterpret_cast<uv_handle_t*>(&context_->tcp);
  if (connect_sink* s = sink_.load()) s->on_disconnect(reason);
  if (closing_) return;
  reconnecting_ = true;
  reconnect_delay_ = kFirstDelayMs;
  if (reason == UV_EOF) {
    NET_LOG(log_peer, FN("AfterRecv"), "Server close(EOF), Client %p\n", static_cast<void*>(h));
  } else if (reason == UV_ECONNRESET) {
    NET_LOG(log_peer, FN("AfterRecv"), "Server close(conn reset),Client %p\n",
            static_cast<void*>(h));
  } else if (reason < disconnect_bad_header) {
    NET_LOG(log_peer, FN("AfterRecv"), "Server close,Client %p:%s\n", static_cast<void*>(h),
            uv_error_text(reason).c_str());
  }
  if (!uv_is_closing(h)) {
    loss_close_ = true;
    uv_close(h, AfterClientClose);
  }
}

void TCPClient::AfterClientClose(uv_handle_t* handle) {
  NET_LOG(log_info, FN("AfterClientClose"), "Close CB handle %p\n", static_cast<void*>(handle));
  if (handle->type != UV_TCP) return;
  ConnContext* ctx = reinterpret_cast<ConnContext*>(handle);
  TCPClient* self = static_cast<TCPClient*>(ctx->owner);
  self->handle_open_ = false;
  const bool loss = self->loss_close_;
  self->loss_close_ = false;
  if (!loss || !self->reconnecting_ || self->closing_) return;
  // A partial frame of the lost stream must not prefix the next stream's bytes.
  ctx->sync->reset();
  const int r = uv_timer_start(&self->reconnect_timer_, ReconnectTimer, self->reconnect_delay_,
                               self->reconnect_delay_);
  if (r != 0) {
    uv_close(reinterpret_cast<uv_handle_t*>(&self->reconnect_timer_), nullptr);
    self->set_last_error(r);
    NET_LOG(log_error, FN("AfterClientClose"), "uv_timer_start, error:%s",
            self->last_error_.c_str());
  }
}

void TCPClient::ReconnectTimer(uv_timer_t* timer) {
  TCPClient* self = static_cast<TCPClient*>(timer->data);
  if (!self->reconnecting_ || self->closing_) return;
  // The handle of the failed attempt closes long before the timer fires; should it not have,
  // the repeating timer tries again one period later.
  if (self->handle_open_) return;
  NET_LOG(log_info, FN("ReconnectTimer"), "reconnect...");
  uv_tcp_t* tcp = &self->context_->tcp;
  int r = uv_tcp_init(&self->loop_, tcp);
  if (r != 0) {
    self->set_last_error(r);
    NET_LOG(log_error, FN("ReconnectTimer"), "uv_tcp_init error:%s", self->last_error_.c_str());
    self->restart_timer_doubled(false);
    return;
  }
  self->handle_open_ = true;
  tcp->data = self->context_;
  sockaddr_in addr;
  r = uv_ip4_addr(self->address_.c_str(), self->port_, &addr);
  if (r == 0) {
    r = uv_tcp_connect(&self->connect_req_, tcp, reinterpret_cast<const sockaddr*>(&addr),
                       AfterConnect);
    if (r == 0) {
      uv_timer_stop(timer);
      return;
    }
    self->set_last_error(r);
    NET_LOG(log_error, FN("ReconnectTimer"), "uv_tcp_connect error:%s",
            self->last_error_.c_str());
  } else {
    self->set_last_error(r);
    NET_LOG(log_error, FN("ReconnectTimer"), "uv_ip4_addr error:%s", self->last_error_.c_str());
  }
  self->loss_close_ = false;
  uv_close(reinterpret_cast<uv_handle_t*>(tcp), AfterClientClose);
  self->restart_timer_doubled(false);
}

// The flush: hands the ring's bytes to libuv in chunks of up to 10240 bytes.
void TCPClient::send_inl(WriteReq* done) {
  if (done != nullptr) idle_.give(done);
  if (state_ != state_connected) return;
  uv_stream_t* stream = reinterpret_cast<uv_stream_t*>(&context_->tcp);
  const int r = ring_.flush(stream, idle_, writes_in_flight_, this, AfterSend);
  if (r != 0) {
    NET_LOG(log_error, FN("send_inl"), "send error. %s-%s\n", uv_error_name(r).c_str(),
            uv_error_message(r).c_str());
    // Part of the byte stream is lost: the peer's framing would break. Start over.
    lose_connection(r);
  }
}

void TCPClient::AfterSend(uv_write_t* req, int status) {
  TCPClient* self = static_cast<TCPClient*>(req->data);
  WriteReq* wr = reinterpret_cast<WriteReq*>(req);
  --self->writes_in_flight_;
  if (status < 0) {
    self->idle_.give(wr);
    NET_LOG(log_error, FN("AfterSend"), "send error:%s", uv_error_text(status).c_str());
    if (status != UV_ECANCELED) self->lose_connection(status);
    return;
  }
  self->send_inl(wr);
}

void TCPClient::apply_options() {
  opts_dirty_.store(false);
  uv_tcp_t* tcp = &context_->tcp;
  const int nodelay = opt_nodelay_.load();
  if (nodelay >= 0) {
    const int r = uv_tcp_nodelay(tcp, nodelay);
    if (r != 0) {
      set_last_error(r);
      NET_LOG(log_error, FN("SetNoDelay"), "uv_tcp_nodelay, error:%s", last_error_.c_str());
    }
  }
  const int keepalive = opt_keepalive_.load();
  if (keepalive >= 0) {
    const int r = uv_tcp_keepalive(tcp, 1, static_cast<unsigned>(keepalive));
    if (r != 0) {
      set_last_error(r);
      NET_LOG(log_error, FN("SetKeepAlive"), "uv_tcp_keepalive, error:%s", last_error_.c_str());
    }
  }
}

}  // namespace network
}  // namespace JZ
