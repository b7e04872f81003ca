/*
 * Runs a framed TCP server on a libuv loop that has its own thread. Start works on the caller's
 * thread: it sets up the wake handle and listener, binds and listens, then starts the loop thread
 * and polls start_state_ until that thread reports it is running. On the loop thread,
 * AcceptConnection pairs each accepted stream with a pooled ConnContext and a new AcceptClient
 * held in clients_ under map_mutex_. AfterRecv feeds bytes to the context's framer, which calls
 * on_frame for each frame. Other threads reach the loop only through the wake handle. When every
 * handle is closed, uv_run returns, and life_mutex_ decides whether release() or the ending thread
 * deletes the object.
 */
#include "tcp_server.h"

#include "accept_client.h"
#include "net_log.h"
#include "uv_error.h"

#include <winsock2.h>
#include <windows.h>

#define NET_LOG_FILE "tcp_server"
#define FN(name) "JZ::network::TCPServer::" name

namespace JZ {
namespace network {

namespace {

// Connection ids are shared by every server of the process: never reused, first id 1.
std::atomic<int> g_connection_id(0);

constexpr int kListenBacklog = 2147483647;
// Start checks start_state_ at most 101 times, 100 ms apart, so it gives up after about ten
// seconds.
constexpr int kStartPolls = 101;
constexpr int kStartPollMs = 100;

}  // namespace

// start_state_ is 3 while Start waits for the loop thread. Failures here are only logged and kept
// in last_error_; the object is still built.
TCPServer::TCPServer(acceptor_sink* sink)
    : not_initialised_(true), close_requested_(false), release_requested_(false), thread_(),
      start_state_(3), port_(0), sink_(sink), loop_alive_(false), loop_thread_id_(0),
      closing_(false) {
  int r = uv_loop_init(&loop_);
  if (r != 0) {
    set_last_error(r);
    NET_LOG(log_error, FN("TCPServer"), "init loop error: %s\n", last_error_.c_str());
  }
  r = uv_mutex_init(&map_mutex_);
  if (r != 0) {
    set_last_error(r);
    NET_LOG(log_error, FN("TCPServer"), "uv_mutex_init error: %s\n", last_error_.c_str());
  }
  uv_mutex_init(&life_mutex_);
}

// Reached only from release() or StartThread, and in both cases no loop thread is running at that
// point.
TCPServer::~TCPServer() {
  uv_mutex_destroy(&map_mutex_);
  uv_mutex_destroy(&life_mutex_);
  uv_loop_close(&loop_);
  // The pools free their records with the members.
  NET_LOG(log_info, FN("~TCPServer"), "Tcp server exit.\n");
}

void TCPServer::set_last_error(int code) { last_error_ = uv_error_text(code); }

// Before the loop thread stores its id, and after it resets the id to 0, this is false on every
// thread.
bool TCPServer::on_loop_thread() const {
  return loop_thread_id_.load(std::memory_order_relaxed) == GetCurrentThreadId();
}

// The flush_listed flag keeps a connection in flush_list_ at most once, however many writes it
// queues during one callback.
void TCPServer::note_loop_write(AcceptClient* client) {
  if (!client->flush_listed) {
    client->flush_listed = true;
    flush_list_.push_back(client);
  }
}

// Sends what connections queued from inside the sink calls of the callback now ending.
void TCPServer::flush_listed() {
  // An entry is nullptr where SubClientClosed deleted that connection during the same callback.
  for (size_t i = 0; i < flush_list_.size(); ++i) {
    AcceptClient* c = flush_list_[i];
    if (c == nullptr) continue;
    c->flush_listed = false;
    c->send_inl();
  }
  flush_list_.clear();
}

// ---- iserver ---------------------------------------------------------------------------------

int TCPServer::start(int port) { return Start("0.0.0.0", port); }

// The exchange makes only the first Close of a run signal the loop. Before init, or once a run has
// ended, Close does nothing. StartThread resets close_requested_, so the next run can be closed
// again.
int TCPServer::Close() {
  NET_LOG(log_info, FN("Close"), "Server Close.");
  if (!not_initialised_.load() && !close_requested_.exchange(true)) wake();
  return 0;
}

// A second release returns at once. While a loop thread is alive, deletion is left to StartThread.
// Otherwise on_release is called and the object is deleted here, so the caller must not use it
// after this returns.
int TCPServer::release() {
  NET_LOG(log_info, FN("release"), "Server Release.");
  uv_mutex_lock(&life_mutex_);
  if (release_requested_) {
    uv_mutex_unlock(&life_mutex_);
    return 0;
  }
  release_requested_ = true;
  const bool alive = loop_alive_;
  // Under the life lock the loop thread cannot finish the object while it is signalled.
  if (alive) Close();
  uv_mutex_unlock(&life_mutex_);
  if (!alive) {
    if (sink_) sink_->on_release();
    delete this;
  }
  return 0;
}

// ---- start, caller's thread --------------------------------------------------------------------

int TCPServer::Start(const char* ip, int port) {
  uv_mutex_lock(&life_mutex_);
  // Starting again while running or after release is refused with start_init_failed.
  const bool refuse = loop_alive_ || release_requested_;
  uv_mutex_unlock(&life_mutex_);
  if (refuse) {
    NET_LOG(log_error, FN("Start"), "Server start refused: already running.");
    return start_init_failed;
  }
  address_ = ip;
  port_ = port;
  start_state_.store(3);
  // not_initialised_ is true at first and again after each run or failed start, so each run
  // initialises its handles afresh.
  if (not_initialised_.load()) {
    const int r = init();
    if (r != 0) return r;
  }
  int r = bind();
  if (r != 0) return r;
  r = listen();
  if (r != 0) return r;

  // loop_alive_ is raised before the thread exists. A release() racing on another thread then
  // leaves deletion to the thread instead of deleting the object under it.
  uv_mutex_lock(&life_mutex_);
  loop_alive_ = true;
  uv_mutex_unlock(&life_mutex_);
  r = uv_thread_create(&thread_, StartThread, this);
  // Clearing the flag and tearing down lets the object be started again or released at once.
  if (r != 0) {
    uv_mutex_lock(&life_mutex_);
    loop_alive_ = false;
    uv_mutex_unlock(&life_mutex_);
    set_last_error(r);
    NET_LOG(log_error, FN("Start"), "uv_thread_create error: %s\n", last_error_.c_str());
    teardown_failed_start();
    return start_thread_failed;
  }
  // Nobody joins the loop thread; its handle is not needed.
  CloseHandle(thread_);
  // StartThread stores 1. If it never does, then at i == 101 the state becomes 0 and Start returns
  // start_timed_out.
  for (int i = 0; start_state_.load() == 3; ++i) {
    if (i == kStartPolls) {
      start_state_.store(0);
      break;
    }
    Sleep(kStartPollMs);
  }
  if (start_state_.load() == 1) {
    NET_LOG(log_info, FN("Start"), "Server start success.");
    return 0;
  }
  NET_LOG(log_error, FN("Start"), "Server start failed.");
  return start_timed_out;
}

int TCPServer::init() {
  // These loop-thread flags are reset before any loop thread of this run exists.
  closing_ = false;
  listener_closed_ = false;
  close_reported_ = false;
  int r = uv_async_init(&loop_, &wake_.handle, on_wake);
  if (r != 0) {
    set_last_error(r);
    NET_LOG(log_error, FN("init"), "uv_async_init error: %s\n", last_error_.c_str());
    // No handle is initialised yet, so there is nothing to tear down.
    return start_init_failed;
  }
  wake_.handle.data = this;
  r = uv_tcp_init(&loop_, &listener_);
  if (r != 0) {
    set_last_error(r);
    NET_LOG(log_error, FN("init"), "uv_tcp_init error: %s\n", last_error_.c_str());
    teardown_failed_start();
    return start_init_failed;
  }
  listener_.data = this;
  r = uv_tcp_nodelay(&listener_, 1);
  if (r != 0) {
    set_last_error(r);
    NET_LOG(log_error, FN("init"), "uv_tcp_nodelay error: %s\n", last_error_.c_str());
    teardown_failed_start();
    return start_init_failed;
  }
  // The wake handle is opened only once both handles are ready.
  wake_.set_open(true);
  not_initialised_.store(false);
  return 0;
}

int TCPServer::bind() {
  NET_LOG(log_info, FN("bind"), "bind %s:%d", address_.c_str(), port_);
  sockaddr_in addr;
  int r = uv_ip4_addr(address_.c_str(), port_, &addr);
  if (r != 0) {
    set_last_error(r);
    NET_LOG(log_error, FN("bind"), "uv_ip4_addr error: %s\n", last_error_.c_str());
    teardown_failed_start();
    return start_bind_failed;
  }
  r = uv_tcp_bind(&listener_, reinterpret_cast<const sockaddr*>(&addr), 0);
  if (r != 0) {
    set_last_error(r);
    NET_LOG(log_error, FN("bind"), "uv_tcp_bind error: %s\n", last_error_.c_str());
    teardown_failed_start();
    return start_bind_failed;
  }
  return 0;
}

int TCPServer::listen() {
  const int r = uv_listen(reinterpret_cast<uv_stream_t*>(&listener_), kListenBacklog,
                          AcceptConnection);
  if (r == 0) {
    NET_LOG(log_info, FN("listen"), "Server Runing.......\n");
    return 0;
  }
  set_last_error(r);
  if (r == UV_EADDRINUSE) {
    // libuv on Windows binds lazily: a port in use shows up here, not in uv_tcp_bind.
    NET_LOG(log_error, FN("bind"), "uv_tcp_bind error: %s\n", last_error_.c_str());
    teardown_failed_start();
    return start_bind_failed;
  }
  NET_LOG(log_error, FN("listen"), "uv_listen error: %s\n", last_error_.c_str());
  teardown_failed_start();
  return start_listen_failed;
}

// A start that runs no loop thread: close what was initialised and let the loop complete the
// closes here, so that a later start begins afresh and release() finishes the object at once.
void TCPServer::teardown_failed_start() {
  // The wake handle is marked closed first so that signals from other threads stop. With a null
  // close callback, no on_close is reported. uv_run returns once the closes have completed.
  wake_.set_open(false);
  close_loop_handles(&loop_, nullptr);
  uv_run(&loop_, UV_RUN_DEFAULT);
  not_initialised_.store(true);
}

// ---- loop thread -------------------------------------------------------------------------------

void TCPServer::StartThread(void* arg) {
  TCPServer* self = static_cast<TCPServer*>(arg);
  // The id is stored before start_state_ becomes 1, so on_loop_thread() already holds when Start
  // returns.
  self->loop_thread_id_.store(GetCurrentThreadId());
  self->start_state_.store(1);
  NET_LOG(log_info, FN("run"), "@@ Server runing. \n");
  const int r = uv_run(&self->loop_, UV_RUN_DEFAULT);
  if (r == 0) {
    NET_LOG(log_info, FN("run"), "== Server exit\n");
  } else {
    NET_LOG(log_error, FN("run"), "uv_run error: %s\n", uv_error_text(r).c_str());
  }
  // These are reset before loop_alive_ is cleared under the lock. A Start let through by that lock
  // then sees not_initialised_ true and initialises again.
  self->loop_thread_id_.store(0);
  self->not_initialised_.store(true);
  self->close_requested_.store(false);
  NET_LOG(log_info, FN("StartThread"), "Server  had closed. \n");
  uv_mutex_lock(&self->life_mutex_);
  self->loop_alive_ = false;
  const bool released = self->release_requested_;
  uv_mutex_unlock(&self->life_mutex_);
  // Unless released, the object may now be started again or released on another thread.
  if (released) {
    if (self->sink_) self->sink_->on_release();
    delete self;
  }
}

void TCPServer::on_wake(uv_async_t* handle) {
  TCPServer* self = static_cast<TCPServer*>(handle->data);
  // A close request takes precedence: pending requests and writes are not run, and every
  // connection is closed instead.
  if (self->close_requested_.load()) {
    self->closeinl();
    return;
  }
  uv_mutex_lock(&self->map_mutex_);
  for (auto& entry : self->clients_) {
    AcceptClient* c = entry.second;
    c->run_requests();
    c->send_inl();
  }
  uv_mutex_unlock(&self->map_mutex_);
}

void TCPServer::closeinl() {
  // closeinl runs at most once per run, because init resets closing_.
  if (not_initialised_.load() || closing_) return;
  closing_ = true;
  uv_mutex_lock(&map_mutex_);
  for (auto& entry : clients_) entry.second->start_close();
  uv_mutex_unlock(&map_mutex_);
  wake_.set_open(false);
  // AfterServerClose runs for each closed handle, but only the listener's completion counts toward
  // on_close.
  close_loop_handles(&loop_, AfterServerClose);
  NET_LOG(log_info, FN("closeinl"), "close server. \n");
}

void TCPServer::AfterServerClose(uv_handle_t* handle) {
  TCPServer* self = static_cast<TCPServer*>(handle->data);
  if (handle == reinterpret_cast<uv_handle_t*>(&self->listener_)) {
    self->listener_closed_ = true;
    self->report_close_when_done();
  }
  NET_LOG(log_info, FN("AfterServerClose"), "Server close cb handle :%p",
          static_cast<void*>(handle));
}

void TCPServer::AcceptConnection(uv_stream_t* listener, int status) {
  TCPServer* self = static_cast<TCPServer*>(listener->data);
  if (status != 0) {
    self->set_last_error(status);
    NET_LOG(log_error, "JZ::network::AcceptConnection", "Connection error: %s",
            self->last_error_.c_str());
    return;
  }
  // A pooled context may still hold the previous peer's client pointer and framer state, so both
  // are reset before reuse.
  ConnContext* ctx = self->context_pool_.take();
  if (ctx) {
    ctx->client = nullptr;
    ctx->sync->reset();  // a previous peer may have left half a frame
  } else {
    ctx = new ConnContext(self);
  }
  int r = uv_tcp_init(&self->loop_, &ctx->tcp);
  if (r != 0) {
    // uv_tcp_init failed, so there is no handle to close and the record goes straight back to the
    // pool.
    self->context_pool_.give(ctx);
    self->set_last_error(r);
    NET_LOG(log_error, "JZ::network::AcceptConnection", "uv_tcp_init error: %s",
            self->last_error_.c_str());
    return;
  }
  ctx->tcp.data = ctx;
  ctx->owner = self;
  // The id is taken before uv_accept, so a failed accept still uses one up and ids can skip.
  ctx->id = ++g_connection_id;
  r = uv_accept(listener, reinterpret_cast<uv_stream_t*>(&ctx->tcp));
  if (r != 0) {
    self->set_last_error(r);
    NET_LOG(log_error, "JZ::network::AcceptConnection", "uv_accept error: %s",
            self->last_error_.c_str());
    // Once initialised, the handle must finish closing before its record is reused. ReturnContext
    // pools the record because ctx->client is still nullptr.
    uv_close(reinterpret_cast<uv_handle_t*>(&ctx->tcp), ReturnContext);
    return;
  }
  ctx->sync->set_callback(on_frame, ctx);
  r = uv_read_start(reinterpret_cast<uv_stream_t*>(&ctx->tcp), alloc_conn_read, AfterRecv);
  if (r != 0) {
    self->set_last_error(r);
    uv_close(reinterpret_cast<uv_handle_t*>(&ctx->tcp), ReturnContext);
    NET_LOG(log_error, "JZ::network::AcceptConnection", "uv_read_start error: %s",
            self->last_error_.c_str());
    return;
  }
  // Until ctx->client is set, AfterRecv ignores whatever arrives on this stream.
  AcceptClient* client = new AcceptClient(ctx->id, ctx, self);
  client->init();
  uv_mutex_lock(&self->map_mutex_);
  self->clients_[ctx->id] = client;
  uv_mutex_unlock(&self->map_mutex_);
  if (self->sink_) self->sink_->on_accept(client);
  NET_LOG(log_info, "JZ::network::AcceptConnection", "Server accept client:%p, id:%d",
          static_cast<void*>(client), ctx->id);
  // Writes the sink queued inside on_accept are sent here.
  self->flush_listed();
}

void TCPServer::ReturnContext(uv_handle_t* handle) {
  // The handle's address is used as the ConnContext's address, as in AfterRecv and
  // AfterClientClose.
  ConnContext* ctx = reinterpret_cast<ConnContext*>(handle);
  static_cast<TCPServer*>(ctx->owner)->context_pool_.give(ctx);
}

void TCPServer::AfterRecv(uv_stream_t* stream, ssize_t nread, const uv_buf_t* buf) {
  ConnContext* ctx = reinterpret_cast<ConnContext*>(stream);
  TCPServer* self = static_cast<TCPServer*>(ctx->owner);
  AcceptClient* client = ctx->client;
  // Bytes that arrive after a close has started are dropped.
  if (client == nullptr || client->close_started()) return;
  if (nread > 0) {
    const int r = ctx->sync->recvdata(buf->base, static_cast<int>(nread));
    // A nonzero result from the framer closes the connection.
    if (r != 0) client->start_close();
  } else if (nread < 0) {
    if (nread == UV_EOF) {
      NET_LOG(log_peer, "JZ::network::AfterRecv", "client(%d)eof\n", ctx->id);
    } else if (nread == UV_ECONNRESET) {
      NET_LOG(log_peer, "JZ::network::AfterRecv", "client(%d)conn reset\n", ctx->id);
    } else {
      NET_LOG(log_peer, "JZ::network::AfterRecv", "%s\n",
              uv_error_text(static_cast<int>(nread)).c_str());
    }
    client->start_close();
  }
  // Sends what sink calls made during this read queued.
  self->flush_listed();
}

void TCPServer::on_frame(const packet_header* header, const char* body, void* user) {
  ConnContext* ctx = static_cast<ConnContext*>(user);
  AcceptClient* client = ctx->client;
  // Frames behind a close asked for from inside on_data are not delivered.
  if (client == nullptr || client->closing()) return;
  if (connect_sink* s = client->sink()) {
    s->on_data(static_cast<int>(header->kind), static_cast<int>(header->seq), body,
               static_cast<int>(header->body_len));
  }
}

void TCPServer::AfterSend(uv_write_t* req, int status) {
  ConnContext* ctx = static_cast<ConnContext*>(req->data);
  WriteReq* wr = reinterpret_cast<WriteReq*>(req);
  // After the client has been deleted, ctx->client is nullptr and the write record goes straight
  // back to the pool.
  if (ctx->client) {
    ctx->client->write_done(wr, status);
  } else {
    static_cast<TCPServer*>(ctx->owner)->write_pool_.give(wr);
  }
}

void TCPServer::AfterClientClose(uv_handle_t* handle) {
  ConnContext* ctx = reinterpret_cast<ConnContext*>(handle);
  TCPServer* self = static_cast<TCPServer*>(ctx->owner);
  AcceptClient* client = ctx->client;
  // This context never got a client, or its client has been detached, so the record is only
  // returned to the pool.
  if (client == nullptr) {
    self->context_pool_.give(ctx);
    return;
  }
  // The order is mark_closed, then on_disconnect, then deletion (which calls on_release), then the
  // flush.
  client->mark_closed();
  NET_LOG(log_trace, "JZ::network::AfterClientClose", "Accept  had closed. ");
  if (connect_sink* s = client->sink()) s->on_disconnect(0);
  self->SubClientClosed(client->id());
  self->flush_listed();
}

void TCPServer::SubClientClosed(int id) {
  AcceptClient* client = nullptr;
  uv_mutex_lock(&map_mutex_);
  auto it = clients_.find(id);
  if (it != clients_.end()) {
    client = it->second;
    clients_.erase(it);
  }
  uv_mutex_unlock(&map_mutex_);
  if (client == nullptr) return;
  // A connection written to from inside on_disconnect has nothing left to flush.
  for (auto& c : flush_list_) {
    if (c == client) c = nullptr;
  }
  ConnContext* ctx = client->context();
  ctx->client = nullptr;
  context_pool_.give(ctx);
  // The destructor calls on_release: no lock is held here.
  delete client;
  NET_LOG(log_info, FN("SubClientClosed"), "Server delete client:%d", id);
  report_close_when_done();
}

// The server's on_close comes after every connection's on_disconnect and on_release, whatever
// order libuv completes the closes of the listener and the streams in.
void TCPServer::report_close_when_done() {
  // Each condition must hold, and clients_ must also be empty. close_reported_ limits on_close to
  // once per run.
  if (!closing_ || !listener_closed_ || close_reported_) return;
  uv_mutex_lock(&map_mutex_);
  const bool empty = clients_.empty();
  uv_mutex_unlock(&map_mutex_);
  if (!empty) return;
  close_reported_ = true;
  if (sink_) sink_->on_close();
}

}  // namespace network
}  // namespace JZ
