// A connection carrying the library's frames over KCP on a UDP endpoint. A client connection
// owns its endpoint (made by connect); a connection made by a kcp_acceptor shares the acceptor's
// endpoint and loop thread.
//
// Frames inside KCP messages: the 20-byte packet_header in host byte order, then the body. Each
// async_write is one KCP message; the receiver cuts frames out of a byte buffer, so several
// frames in one message or one frame over several messages both work.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "call_gate.h"
#include "ikcp.h"
#include "net_report.h"
#include "udp_callback.h"
#include "vqnetwork/vqnetwork.h"

namespace JZ {
namespace network {

class base_udp;
class kcp_acceptor;

class kcp_connect : public iconnect,
                    public udp_callback,
                    public std::enable_shared_from_this<kcp_connect> {
 public:
  // Frames waiting in KCP beyond this many segments are dropped (see on_report type 0).
  static constexpr int kMaxWaitSnd = 4096;
  // Undelivered bytes kept while no sink is set; beyond this they are thrown away.
  static constexpr size_t kMaxUnclaimed = 1024 * 1024;

  explicit kcp_connect(uint32_t conv, net_report::clock_fn clock = nullptr);
  // Stops an endpoint that this connection alone holds, then releases the KCP block.
  ~kcp_connect() override;

  // iconnect
  void set_sink(connect_sink* sink) override;
  int async_write(const void* body, unsigned len, int kind, int seq) override;
  int connect(const char* host, int port) override;
  int set_opt(int type, int* value, int size) override;
  int get_opt(int type, int* value, int size) override;
  int disconnect() override;
  int release() override;
  int get_report(net_stats* stats) override;

  // udp_callback (loop thread)
  void on_recv(const char* data, int len, const sockaddr* from) override;
  void on_sent(int status, const sockaddr* to) override;
  void on_timer() override;

  // KCP control blocks that connections of this process hold right now: an ended connection
  // gives its block back, so this shows what the live ones keep (measurements and tests).
  static long kcp_blocks() { return kcp_blocks_.load(); }

  // Largest body async_write takes: one frame must fit one KCP message.
  int max_body() const { return max_body_; }

  // Used by the acceptor (loop thread, before the connection is announced). The gate is shared
  // with the acceptor's other connections; clock (null: the KCP clock) times the last activity.
  void attach(kcp_acceptor* acceptor, std::shared_ptr<base_udp> endpoint, const sockaddr* peer,
              std::shared_ptr<call_gate> gate, uint32_t (*clock)());
  // Acceptor side: no more delivery, no more KCP work; loop thread. The KCP block and the
  // buffers are given back at once, or, when this is called from inside one of the sink calls
  // the loop makes to this connection, as soon as that call has returned into the library.
  void detach_on_loop();
  bool detached() const { return detached_.load(); }
  uint32_t last_activity() const { return last_activity_; }
  // on_disconnect(0), once whoever ends the connection first (its user or the idle expiry).
  void report_disconnect();

 private:
  class dispatch_scope;

  static std::atomic<long> kcp_blocks_;

  static int kcp_output(const char* buf, int len, ikcpcb* kcp, void* user);
  static void kcp_report(const void* record, int len, void* user);

  // Accepted connections: runs task on the shared loop, at once when this is its thread, else
  // posted there and waited for. Nothing runs without an endpoint.
  static void run_on_loop(const std::shared_ptr<base_udp>& ep, std::function<void()> task);
  void send_inl(const std::string& frame);
  // Loop thread, as its user ends the connection (disconnect, release): acknowledges what the
  // peer has sent since the last flush, and sends nothing else. Inside input, once that returns.
  void send_owed_acks();
  // An accepted connection ended by its user: on the loop, the owed acknowledgements and then
  // `leave` (the acceptor's retire or give_back); then on_disconnect(0) on the caller's thread.
  void end_by_user(void (kcp_acceptor::*leave)(kcp_connect*));
  int input(const char* data, int len);
  void free_kcp();
  void shed();
  void cut_frames();
  bool same_peer(const sockaddr* from) const;
  std::shared_ptr<base_udp> endpoint() const;

  std::shared_ptr<base_udp> endpoint_;  // set on the caller's thread, read by any: atomic_load
  ikcpcb* kcp_;
  uint8_t option_ = 0;
  std::atomic<connect_sink*> sink_{nullptr};
  sockaddr_in peer_;
  std::string rbuf_;
  uint32_t conv_;
  net_report report_;
  int max_body_;
  kcp_acceptor* acceptor_ = nullptr;
  std::atomic<bool> detached_{false};
  uint32_t last_activity_ = 0;
  uint32_t (*activity_clock_)() = nullptr;
  std::shared_ptr<call_gate> gate_;  // accepted connections only: user calls pass through it
  std::atomic<bool> disconnect_reported_{false};
  bool used_ = false;  // a connect has run: the next one needs a fresh KCP block
  int depth_ = 0;             // loop thread: dispatches into this connection under way
  bool shed_pending_ = false;  // loop thread: detached inside a dispatch, shed when it ends
  bool in_input_ = false;      // loop thread: KCP is taking a datagram
  bool acks_owed_ = false;     // loop thread: ended inside input, acknowledgements still to go
};

}  // namespace network
}  // namespace JZ
