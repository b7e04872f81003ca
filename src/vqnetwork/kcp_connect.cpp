#include "kcp_connect.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>

#include "base_udp.h"
#include "kcp_acceptor.h"
#include "kcp_clock.h"
#include "packet_header.h"

namespace JZ {
namespace network {

static_assert(sizeof(ikcp_rtt_report) == sizeof(rtt_report), "the core's record is handed on as is");

std::atomic<long> kcp_connect::kcp_blocks_{0};

namespace {

// Fast mode: no-delay, 10 ms steps, resend after 2 skipping acks, no congestion window.
ikcpcb* make_kcp(uint32_t conv, void* user, ikcp_output_fn output, ikcp_report_fn report,
                 std::atomic<long>& count) {
  ikcpcb* k = ikcp_create(conv, user);
  if (!k) return nullptr;
  ++count;
  ikcp_setoutput(k, output);
  ikcp_setreport(k, report);
  ikcp_nodelay(k, 1, 10, 2, 1);
  ikcp_wndsize(k, 1024, 1024);
  ikcp_setmtu(k, 1319);
  return k;
}

}  // namespace

// One call from the loop into this connection (a datagram, a send, a tick). A sink may end the
// connection from inside it; the KCP block and the receive buffer it is working on must then
// stay until the call has unwound.
class kcp_connect::dispatch_scope {
 public:
  explicit dispatch_scope(kcp_connect* c) : c_(c) { ++c_->depth_; }
  ~dispatch_scope() {
    if (--c_->depth_ == 0 && c_->shed_pending_) c_->shed();
  }
  dispatch_scope(const dispatch_scope&) = delete;
  dispatch_scope& operator=(const dispatch_scope&) = delete;

 private:
  kcp_connect* c_;
};

kcp_connect::kcp_connect(uint32_t conv, net_report::clock_fn clock)
    : kcp_(make_kcp(conv, this, &kcp_connect::kcp_output, &kcp_connect::kcp_report, kcp_blocks_)),
      conv_(conv),
      report_(clock) {
  std::memset(&peer_, 0, sizeof peer_);
  max_body_ = kcp_ ? ikcp_maxmsg(kcp_) - kHeaderLen : 0;
  last_activity_ = kcp_clock_ms();
}

kcp_connect::~kcp_connect() {
  std::shared_ptr<base_udp> ep = endpoint();
  // A client's endpoint calls back into this object: stop it before anything here goes away.
  // An accepted connection shares the acceptor's endpoint and leaves it alone.
  if (ep && !acceptor_) {
    if (ep->on_loop_thread()) {
      // Deleted from inside its own sink call: the loop is still inside this object and cannot
      // be waited for here. Going on would free memory that is in use; stop loudly instead.
      std::fputs("vqnetwork: KCP client deleted from inside its own sink call\n", stderr);
      std::abort();
    }
    ep->stop();
  }
  std::atomic_store(&endpoint_, std::shared_ptr<base_udp>());
  ep.reset();
  free_kcp();
}

void kcp_connect::free_kcp() {
  if (!kcp_) return;
  ikcp_release(kcp_);
  kcp_ = nullptr;
  --kcp_blocks_;
}

std::shared_ptr<base_udp> kcp_connect::endpoint() const { return std::atomic_load(&endpoint_); }

void kcp_connect::set_sink(connect_sink* sink) { sink_ = sink; }

int kcp_connect::async_write(const void* body, unsigned len, int kind, int seq) {
  gate_pass pass(gate_);
  if (!pass) return -1;
  std::shared_ptr<base_udp> ep = endpoint();
  if (!ep || detached_) return -1;
  // A frame must fit one KCP message, and a header must never promise bytes that do not follow.
  if (len > static_cast<unsigned>(max_body_) || (len > 0 && !body)) return -1;

  std::string frame(kHeaderLen + len, '\0');
  encode_host_header(&frame[0], kind, seq, len);
  if (len > 0) std::memcpy(&frame[kHeaderLen], body, len);

  int rc;
  if (acceptor_) {
    // Accepted connections may be retired by the acceptor; the task must not outlive them.
    std::weak_ptr<kcp_connect> weak = weak_from_this();
    rc = ep->post([weak, frame] {
      if (std::shared_ptr<kcp_connect> self = weak.lock()) self->send_inl(frame);
    });
  } else {
    // A client's destructor stops its endpoint, which runs every queued task first.
    rc = ep->post([this, frame] { send_inl(frame); });
  }
  report_.update_rate();
  return rc == -1 ? -1 : 0;
}

int kcp_connect::connect(const char* host, int port) {
  // One endpoint at a time; an accepted connection lives on its acceptor's endpoint.
  if (acceptor_ || endpoint()) return -1;
  if (used_) {
    // After a disconnect the old conversation's sequence state must not carry over.
    free_kcp();
    kcp_ = make_kcp(conv_, this, &kcp_connect::kcp_output, &kcp_connect::kcp_report, kcp_blocks_);
    rbuf_.clear();
  }
  used_ = true;

  // The peer is written before the loop thread exists, so the loop only ever reads it.
  std::memset(&peer_, 0, sizeof peer_);
  if (!host || uv_ip4_addr(host, port, &peer_) != 0) std::memset(&peer_, 0, sizeof peer_);

  std::shared_ptr<base_udp> ep = std::make_shared<base_udp>(this);
  int rc = ep->start(0, 10);
  if (rc == 0) std::atomic_store(&endpoint_, ep);
  report_.reset();
  if (connect_sink* s = sink_.load()) s->on_connect(rc);
  return rc;
}

int kcp_connect::set_opt(int type, int* value, int size) {
  gate_pass pass(gate_);
  if (!pass) return -1;
  std::shared_ptr<base_udp> ep = endpoint();
  if (!ep || !value) return -1;
  uv_handle_t* h = reinterpret_cast<uv_handle_t*>(ep->handle());
  switch (type) {
    case opt_set_send_buffer:
      return uv_send_buffer_size(h, value);
    case opt_set_recv_buffer:
      return uv_recv_buffer_size(h, value);
    case opt_kcp_flag:
      option_ = static_cast<uint8_t>(*value & 0xFF);
      return 0;
    default:
      return -1;
  }
}

int kcp_connect::get_opt(int type, int* value, int size) {
  gate_pass pass(gate_);
  if (!pass) return -1;
  std::shared_ptr<base_udp> ep = endpoint();
  if (!ep || !value) return -1;
  uv_handle_t* h = reinterpret_cast<uv_handle_t*>(ep->handle());
  switch (type) {
    case opt_peer_ip:
      std::memcpy(value, &peer_.sin_addr.s_addr, 4);
      return 0;
    case opt_peer_port:
      std::memcpy(value, &peer_.sin_port, 2);  // two bytes only
      return 0;
    case opt_get_send_buffer:
      // libuv reads the size when the value is 0.
      std::memset(value, 0, size > 0 ? static_cast<size_t>(size) : 0);
      return uv_send_buffer_size(h, value);
    case opt_get_recv_buffer:
      std::memset(value, 0, size > 0 ? static_cast<size_t>(size) : 0);
      return uv_recv_buffer_size(h, value);
    case opt_conv:
      *value = static_cast<int>(conv_);
      return 0;
    default:
      return 0;
  }
}

int kcp_connect::disconnect() {
  connect_sink* s = sink_.load();
  std::shared_ptr<base_udp> ep = endpoint();
  if (acceptor_) {
    // An accepted connection leaves its acceptor; the shared endpoint keeps serving the others.
    // Once the acceptor's Close has begun it ends every connection itself.
    gate_pass pass(gate_);
    if (!pass) return -1;
    if (detached_) return 0;
    // Held until this call returns: the sink may release the connection in on_disconnect.
    std::shared_ptr<kcp_connect> self = shared_from_this();
    end_by_user(&kcp_acceptor::retire);
    return 0;
  }
  if (!ep) {
    if (s) s->on_disconnect(0);
    return 0;
  }
  // Stopping first means no on_data can follow on_disconnect.
  if (ep->on_loop_thread()) return -1;
  // Queued ahead of the socket's close, which stop queues behind every task.
  ep->post([this] { send_owed_acks(); });
  int rc = ep->stop();
  std::atomic_store(&endpoint_, std::shared_ptr<base_udp>());
  if (s) s->on_disconnect(0);
  return rc;
}

int kcp_connect::release() {
  if (!acceptor_) return 0;  // a client is given back by deletion
  // Once Close has begun the acceptor gives every record back itself.
  gate_pass pass(gate_);
  if (!pass) return -1;
  // Held until this call returns: the acceptor's reference may be the last one.
  std::shared_ptr<kcp_connect> self = shared_from_this();
  // The record goes back before on_disconnect, not after it as a disconnect and then a give_back
  // would do. give_back ends a live connection itself and does nothing more to one that has
  // ended already.
  end_by_user(&kcp_acceptor::give_back);
  return 0;
}

// on_disconnect comes last: the sink may delete the acceptor in it, and on the loop thread a
// later step on the acceptor would run inline on the freed object.
void kcp_connect::end_by_user(void (kcp_acceptor::*leave)(kcp_connect*)) {
  kcp_acceptor* acceptor = acceptor_;
  run_on_loop(endpoint(), [acceptor, leave, this] {
    send_owed_acks();
    (acceptor->*leave)(this);
  });
  detached_ = true;
  report_disconnect();
}

void kcp_connect::run_on_loop(const std::shared_ptr<base_udp>& ep, std::function<void()> task) {
  if (!ep) return;
  if (ep->on_loop_thread()) {
    task();
    return;
  }
  // The posted task owns the promise: should it be dropped unrun (the acceptor deleted on its
  // loop), the broken promise still ends the wait.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  if (ep->post([task, done] {
        task();
        done->set_value();
      }) != -1)
    finished.wait();
}

int kcp_connect::get_report(net_stats* stats) {
  gate_pass pass(gate_);
  if (!pass || !stats) return -1;
  report_.snapshot(stats);
  return 0;
}

void kcp_connect::attach(kcp_acceptor* acceptor, std::shared_ptr<base_udp> endpoint,
                         const sockaddr* peer, std::shared_ptr<call_gate> gate,
                         uint32_t (*clock)()) {
  acceptor_ = acceptor;
  gate_ = std::move(gate);
  activity_clock_ = clock;
  last_activity_ = clock ? clock() : kcp_clock_ms();
  std::memcpy(&peer_, peer, sizeof peer_);
  std::atomic_store(&endpoint_, std::move(endpoint));
  used_ = true;
  report_.reset();
}

void kcp_connect::report_disconnect() {
  if (disconnect_reported_.exchange(true)) return;
  if (connect_sink* s = sink_.load()) s->on_disconnect(0);
}

void kcp_connect::detach_on_loop() {
  detached_ = true;
  if (depth_ > 0)
    shed_pending_ = true;
  else
    shed();
}

// A peer that is not told what arrived sends it again; to a server, a resend of a
// conversation's first segment from an address without a connection opens a new one. The
// acknowledgements queued since the last flush go out now, alone: the connection's own frames
// and resends end with it. Not when it has ended already (its idle expiry owes nothing).
// Ended from a report of the datagram KCP is taking, the segments behind the reported one are
// still to be taken, and the peer is owed their acknowledgements too: input sends them all.
void kcp_connect::send_owed_acks() {
  if (detached_ || !kcp_) return;
  if (in_input_) {
    acks_owed_ = true;
    return;
  }
  ikcp_flush_acks(kcp_);
}

// The datagram into KCP. The acknowledgements of an ending begun inside it go out once it has
// all been taken, though the connection has ended by then; the dispatch under way keeps the
// block until this returns.
int kcp_connect::input(const char* data, int len) {
  in_input_ = true;
  int rc = ikcp_input(kcp_, data, len);
  in_input_ = false;
  if (acks_owed_) {
    acks_owed_ = false;
    ikcp_flush_acks(kcp_);
  }
  return rc;
}

// An ended connection keeps only its small record: the KCP block with its queues and windows
// and the receive buffer go.
void kcp_connect::shed() {
  shed_pending_ = false;
  free_kcp();
  std::string().swap(rbuf_);
}

bool kcp_connect::same_peer(const sockaddr* from) const {
  if (!from || from->sa_family != AF_INET) return false;
  const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(from);
  return in->sin_port == peer_.sin_port && in->sin_addr.s_addr == peer_.sin_addr.s_addr;
}

void kcp_connect::on_recv(const char* data, int len, const sockaddr* from) {
  report_.add_recv(len);
  if (detached_ || !kcp_ || !same_peer(from)) return;
  dispatch_scope scope(this);
  if (input(data, len) < 0) return;
  if (detached_) return;  // ended from inside a round-trip report
  last_activity_ = activity_clock_ ? activity_clock_() : kcp_clock_ms();

  for (;;) {
    int size = ikcp_peeksize(kcp_);
    if (size < 0) break;
    if (size == 0) {
      // An empty message from a foreign peer: take it out, or it would block the queue.
      char none;
      ikcp_recv(kcp_, &none, 0);
      continue;
    }
    size_t at = rbuf_.size();
    rbuf_.resize(at + static_cast<size_t>(size));
    int n = ikcp_recv(kcp_, &rbuf_[at], size);
    if (n <= 0) {
      rbuf_.resize(at);
      break;
    }
    rbuf_.resize(at + static_cast<size_t>(n));
  }
  if (rbuf_.empty()) return;
  report_.set_srtt(ikcp_srtt(kcp_));
  if (!sink_.load()) {
    // Kept for a sink set later, but not without bound.
    if (rbuf_.size() > kMaxUnclaimed) rbuf_.clear();
    return;
  }
  cut_frames();
}

void kcp_connect::cut_frames() {
  size_t pos = 0;
  while (rbuf_.size() - pos >= static_cast<size_t>(kHeaderLen)) {
    packet_header h;
    std::memcpy(&h, rbuf_.data() + pos, sizeof h);
    if (h.head_len != static_cast<uint32_t>(kHeaderLen) ||
        h.body_len > static_cast<uint32_t>(max_body_)) {
      // Not a frame boundary any more: nothing behind it can be trusted.
      rbuf_.clear();
      return;
    }
    if (rbuf_.size() - pos - kHeaderLen < h.body_len) break;
    connect_sink* s = sink_.load();
    if (!s) break;
    s->on_data(static_cast<int>(h.kind), static_cast<int>(h.seq), rbuf_.data() + pos + kHeaderLen,
               static_cast<int>(h.body_len));
    if (detached_) return;  // ended from inside on_data: nothing more is delivered
    pos += kHeaderLen + h.body_len;
  }
  rbuf_.erase(0, pos);
}

void kcp_connect::on_sent(int, const sockaddr*) {}

void kcp_connect::on_timer() {
  if (detached_ || !kcp_) return;
  dispatch_scope scope(this);
  ikcp_update(kcp_, kcp_clock_ms());
}

void kcp_connect::send_inl(const std::string& frame) {
  if (detached_ || !kcp_) return;
  dispatch_scope scope(this);
  int32_t waitsnd = ikcp_waitsnd(kcp_);
  if (connect_sink* s = sink_.load()) s->on_report(report_send_backlog, &waitsnd, 4);
  if (detached_) return;  // ended from inside the report: the frame goes nowhere
  report_.set_waitsnd(waitsnd);
  if (waitsnd > kMaxWaitSnd) return;
  int rc = ikcp_send(kcp_, frame.data(), static_cast<int>(frame.size()));
  if (rc < 0) {
    std::printf("ikcp_send ret : %d\n", rc);
  } else {
    ikcp_flush(kcp_);
  }
  report_.add_sent(static_cast<int>(frame.size()));
}

int kcp_connect::kcp_output(const char* buf, int len, ikcpcb*, void* user) {
  kcp_connect* self = static_cast<kcp_connect*>(user);
  if (!self) return 0;
  std::shared_ptr<base_udp> ep = self->endpoint();
  if (!ep) return 0;
  return ep->send(buf, len, reinterpret_cast<const sockaddr*>(&self->peer_));
}

void kcp_connect::kcp_report(const void* record, int len, void* user) {
  kcp_connect* self = static_cast<kcp_connect*>(user);
  // Several samples may come from one datagram; none is reported once the connection has ended.
  connect_sink* s = self && !self->detached_ ? self->sink_.load() : nullptr;
  if (record && s) s->on_report(report_rtt, const_cast<void*>(record), len);
}

}  // namespace network
}  // namespace JZ
