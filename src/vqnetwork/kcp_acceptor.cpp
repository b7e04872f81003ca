#include "kcp_acceptor.h"

#include <winsock2.h>

#include "base_udp.h"
#include "ikcp.h"
#include "kcp_clock.h"
#include "kcp_connect.h"

namespace JZ {
namespace network {

kcp_acceptor::kcp_acceptor(acceptor_sink* sink) : sink_(sink), alive_(std::make_shared<bool>(true)) {}

kcp_acceptor::kcp_acceptor(acceptor_sink* sink, limits lim)
    : sink_(sink), limits_(lim), alive_(std::make_shared<bool>(true)) {}

kcp_acceptor::~kcp_acceptor() {
  *alive_ = false;
  if (endpoint_) {
    if (endpoint_->on_loop_thread())
      endpoint_->abandon();  // deleted from inside a sink call: the loop winds down by itself
    else
      endpoint_->stop();
  }
  give_back_connections();
  endpoint_.reset();
}

uint32_t kcp_acceptor::now() const { return limits_.clock ? limits_.clock() : kcp_clock_ms(); }

// Waits for user calls still inside a connection, then lets every record go. The loop no
// longer runs them (stopped, or this is its thread); one it is still inside falls silent.
void kcp_acceptor::give_back_connections() {
  if (gate_) gate_->shut_and_wait();
  for (auto& kv : conns_) kv.second->detach_on_loop();
  conns_.clear();
  retired_.clear();
}

uint64_t kcp_acceptor::sender_key(const sockaddr* addr) {
  const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(addr);
  return (static_cast<uint64_t>(in->sin_addr.s_addr) << 32) | static_cast<uint64_t>(in->sin_port);
}

int kcp_acceptor::start(int port) {
  if (endpoint_) return UV_EALREADY;
  // In place before the loop thread starts: the first datagram may arrive at once.
  gate_ = std::make_shared<call_gate>();
  endpoint_ = std::make_shared<base_udp>(this);
  int rc = endpoint_->start(port, 10);
  if (rc != 0) endpoint_.reset();
  return rc;
}

int kcp_acceptor::Close() {
  if (!endpoint_) return 0;
  if (endpoint_->on_loop_thread()) return -1;  // stop() would wait for this very thread
  acceptor_sink* sink = sink_;
  // The sink may delete this acceptor inside on_close, on the loop thread, while this thread is
  // still in stop() or before it: from the post on, only these locals are used until it is known
  // to live. The endpoint held here outlives the acceptor's hold, so stop() can finish.
  std::shared_ptr<base_udp> ep = endpoint_;
  std::shared_ptr<bool> alive = alive_;
  ep->post([sink] {
    if (sink) sink->on_close();
  });
  // Runs the on_close task and every task queued before it, among them the loop half of any
  // disconnect a user thread is waiting for.
  ep->stop();
  if (!*alive) return 0;
  endpoint_.reset();
  // Calls begun before this point finish on live objects; later ones are refused.
  if (gate_) gate_->shut_and_wait();
  if (sink_) sink_->on_release();
  // Deleted inside on_release: its destructor has given the connections back.
  if (!*alive) return 0;
  give_back_connections();
  return 0;
}

int kcp_acceptor::release() { return 0; }

int kcp_acceptor::local_port() const { return endpoint_ ? endpoint_->local_port() : 0; }

void kcp_acceptor::on_recv(const char* data, int len, const sockaddr* from) {
  if (len < 4 || !from || from->sa_family != AF_INET) return;
  uint64_t key = sender_key(from);
  auto it = conns_.find(key);
  std::shared_ptr<kcp_connect> conn;
  if (it != conns_.end()) {
    conn = it->second;  // held: the sink may retire it while the datagram is delivered
  } else {
    // Only a conversation's first data segment makes a connection: whatever else an unknown
    // address sends (acknowledgements, window probes, later data) trails a conversation that has
    // ended here, typically one just released, and a connection made from it would carry
    // nothing and hold the address against the next peer the system gives that port.
    if (ikcp_opens(data, len) != 1) return;
    if (conns_.size() >= limits_.max_connections) return;
    if (conns_.size() + retired_.size() >= limits_.max_records) return;
    conn = std::make_shared<kcp_connect>(ikcp_getconv(data));
    conn->attach(this, endpoint_, from, gate_, limits_.clock);
    conns_.emplace(key, conn);
    if (sink_) sink_->on_accept(conn.get());
  }
  conn->on_recv(data, len, from);
}

void kcp_acceptor::on_sent(int status, const sockaddr* to) {
  auto it = conns_.find(sender_key(to));
  if (it != conns_.end()) it->second->on_sent(status, to);
}

void kcp_acceptor::on_timer() {
  uint32_t now = this->now();
  std::vector<std::shared_ptr<kcp_connect>> live;
  live.reserve(conns_.size());
  for (auto& kv : conns_) live.push_back(kv.second);
  std::shared_ptr<bool> alive = alive_;
  for (auto& conn : live) {
    if (conn->detached()) continue;
    if (static_cast<int32_t>(now - conn->last_activity()) > static_cast<int32_t>(limits_.idle_ms)) {
      retire(conn.get());
      conn->report_disconnect();
      if (!*alive) return;  // the sink deleted this acceptor
      continue;
    }
    conn->on_timer();
  }
}

void kcp_acceptor::retire(kcp_connect* conn) {
  for (auto it = conns_.begin(); it != conns_.end(); ++it) {
    if (it->second.get() != conn) continue;
    retired_.emplace(conn, it->second);
    conns_.erase(it);
    break;
  }
  conn->detach_on_loop();
}

void kcp_acceptor::give_back(kcp_connect* conn) {
  retire(conn);  // no-op once it has ended, as release has made sure
  retired_.erase(conn);
}

}  // namespace network
}  // namespace JZ
