/*
 * Implements the connection contract for one stream accepted by a TCPServer. Calls from other
 * threads only set atomic flags or queue bytes in ring_ and then wake the server's loop. The loop
 * thread then runs run_requests for closes and options, and send_inl for writes. Each completed
 * write returns its request to the server's pool and flushes again. A failed flush or write starts
 * uv_close, whose completion is handled by TCPServer::AfterClientClose.
 */
#include "accept_client.h"

#include "net_log.h"
#include "tcp_server.h"
#include "uv_error.h"

#define NET_LOG_FILE "tcp_server"
#define FN(name) "JZ::network::AcceptClient::" name

namespace JZ {
namespace network {

AcceptClient::AcceptClient(int id, ConnContext* context, TCPServer* server)
    : id_(id), context_(context), closed_(true), server_(server), sink_(nullptr),
      closing_(false), close_started_(false), writes_in_flight_(0),
      opt_nodelay_(-1), opt_keepalive_(-1), opts_dirty_(false) {}

// Opens the connection for writes and links the context back to it before the ring's setup status
// is checked; a nonzero status is recorded in last_error_ and returned unchanged.
int AcceptClient::init() {
  closed_.store(false);
  context_->client = this;
  const int r = ring_.init_status();
  if (r != 0) {
    last_error_ = uv_error_text(r);
    NET_LOG(log_error, FN("init"), "Accept uv_mutex_init error: %s\n", last_error_.c_str());
  }
  return r;
}

AcceptClient::~AcceptClient() {
  NET_LOG(log_trace, FN("~AcceptClient"), "AcceptClient @@:%p", static_cast<void*>(this));
  if (connect_sink* s = sink_.load()) s->on_release();
}

void AcceptClient::set_sink(connect_sink* sink) { sink_.store(sink); }

// Refused once the stream is closed or any close has been asked for. On the loop thread the
// connection is listed for the flush after the current callback instead of waking its own loop.
int AcceptClient::async_write(const void* body, unsigned len, int kind, int seq) {
  if (closed_.load() || closing_.load()) return net_refused;
  const int r = ring_.queue(body, len, kind, seq);
  if (r != net_ok) return r;
  if (server_->on_loop_thread()) {
    server_->note_loop_write(this);
  } else {
    server_->wake();
  }
  return net_ok;
}

int AcceptClient::connect(const char*, int) { return net_ok; }

// Only 4-byte values are taken, and unknown option types succeed with no effect. The value is
// stored at once but applied later on the loop thread, e.g. keepalive -5 is stored as 0.
int AcceptClient::set_opt(int type, int* value, int size) {
  if (size != 4 || value == nullptr) return net_refused;
  switch (type) {
    case opt_nodelay:
      opt_nodelay_.store(*value != 0 ? 1 : 0);
      break;
    case opt_keepalive:
      opt_keepalive_.store(*value < 0 ? 0 : *value);
      break;
    default:
      return net_ok;
  }
  opts_dirty_.store(true);
  if (server_->on_loop_thread()) {
    run_requests();
  } else {
    server_->wake();
  }
  return net_ok;
}

int AcceptClient::get_opt(int, int*, int size) { return size == 4 ? net_ok : net_refused; }

int AcceptClient::disconnect() {
  NET_LOG(log_info, FN("disconnect"), "Accept disconnect \n");
  request_close();
  return net_ok;
}

int AcceptClient::release() {
  NET_LOG(log_info, FN("release"), "Accept release \n");
  request_close();
  return net_ok;
}

int AcceptClient::get_report(net_stats*) { return net_refused; }

// The stream belongs to the server's loop: a close asked for on another thread is started
// there at the next wake-up.
void AcceptClient::request_close() {
  if (closed_.load()) return;
  // Once closing_ is set, a loop that is awake for another reason may close this connection and
  // delete it at once; so another thread takes the server first and touches nothing of the
  // connection after the exchange. On the loop thread the deletion cannot come in between.
  TCPServer* const server = server_;
  // The exchange lets only the first request through, so a repeated disconnect or release does
  // nothing.
  if (closing_.exchange(true)) return;
  if (server->on_loop_thread()) {
    run_requests();
  } else {
    server->wake();
  }
}

// A pending close wins and returns without clearing opts_dirty_. Once uv_close has been called,
// options are never applied.
void AcceptClient::run_requests() {
  if (closing_.load() && !close_started_) {
    start_close();
    return;
  }
  if (opts_dirty_.exchange(false) && !close_started_) apply_options();
}

// A stored -1 means the option was never set and is skipped. Keepalive is always switched on, with
// the stored delay. Errors are logged and kept in last_error_, not returned.
void AcceptClient::apply_options() {
  uv_tcp_t* tcp = &context_->tcp;
  const int nodelay = opt_nodelay_.load();
  if (nodelay >= 0) {
    const int r = uv_tcp_nodelay(tcp, nodelay);
    if (r != 0) {
      last_error_ = uv_error_text(r);
      NET_LOG(log_error, FN("SetNoDelay"), "uv_tcp_nodelay, error:%s", last_error_.c_str());
    }
  }
  const int keepalive = opt_keepalive_.load();
  if (keepalive >= 0) {
    const int r = uv_tcp_keepalive(tcp, 1, static_cast<unsigned>(keepalive));
    if (r != 0) {
      last_error_ = uv_error_text(r);
      NET_LOG(log_error, FN("SetKeepAlive"), "uv_tcp_keepalive, error:%s", last_error_.c_str());
    }
  }
}

// Sets closing_ as well, so a close begun on the loop after a send error also makes later
// async_write calls fail.
void AcceptClient::start_close() {
  if (close_started_) return;
  closing_.store(true);
  close_started_ = true;
  uv_handle_t* h = reinterpret_cast<uv_handle_t*>(&context_->tcp);
  uv_close(h, TCPServer::AfterClientClose);
  NET_LOG(log_info, FN("start_close"), "Accept close. handle:%p", static_cast<void*>(h));
}

void AcceptClient::send_inl() {
  if (close_started_ || closed_.load()) return;
  uv_stream_t* stream = reinterpret_cast<uv_stream_t*>(&context_->tcp);
  const int r = ring_.flush(stream, server_->write_pool(), writes_in_flight_, context_,
                           TCPServer::AfterSend);
  if (r != 0) {
    last_error_ = "send data error.";
    NET_LOG(log_error, "JZ::network::TCPServer::sendinl", "send error. %s-%s\n",
            uv_error_name(r).c_str(), uv_error_message(r).c_str());
    // A lost chunk would break the peer's framing: the connection ends instead.
    start_close();
  }
}

// The request goes back to the pool first, whatever the status. UV_ECANCELED is the status libuv
// gives writes cut off by a close, so it starts no close of its own. A success flushes whatever
// was queued meanwhile.
void AcceptClient::write_done(WriteReq* req, int status) {
  server_->write_pool().give(req);
  --writes_in_flight_;
  if (status < 0) {
    NET_LOG(log_error, "JZ::network::AfterSend", "send error %s.%s\n",
            uv_error_name(status).c_str(), uv_error_message(status).c_str());
    if (status != UV_ECANCELED) start_close();
    return;
  }
  send_inl();
}

}  // namespace network
}  // namespace JZ
