// A KCP server: one UDP endpoint on a fixed port and one kcp_connect per sender address, all on
// the endpoint's loop thread.
//
// What opens a connection: a well-formed KCP datagram from an address that has none, holding
// the first data segment of its conversation (a push with sequence number 0; other segments may
// stand before or after it in the datagram). A peer whose first datagram was lost gets in with
// its resend. Anything else from an unknown address (acknowledgements, window probes, later
// data: typically the last datagrams of a peer whose connection was just released) is dropped
// unanswered, so it neither makes an empty connection nor holds that address against the next
// peer the system gives the same port. Datagrams from an address that has a connection all go
// to it, whatever they hold; KCP drops those of another conversation.
//
// A connection its user ends (disconnect, release) first sends the acknowledgements it owes for
// the segments it took, so that a peer whose frames and goodbye came in within one update
// interval hears they arrived and does not send them again. Ended from a round-trip report,
// which comes while a datagram is being taken, it sends them once that datagram has been taken
// whole, so that the segments behind the reported acknowledgement are acknowledged too. When
// those acknowledgements are lost, the peer's resend of its conversation's first segment opens
// a new connection, which delivers the same frames again: a conversation without a handshake
// cannot tell a resend from a new peer.
//
// Unchecked peers must not create unbounded state: besides the rule above, the number of live
// connections is capped, and a connection that hears nothing valid for the idle time is closed
// (on_disconnect(0) on the loop thread). A closed connection (its own disconnect, or idle) is
// retired: it stops working at once and gives back its KCP state and buffers, but its object
// stays valid, as every accepted connection does, until its release or the acceptor's
// on_release. release gives the record back (ending a live connection first). Retired records
// are small; their number is capped too, and once live and unreleased retired records reach
// that cap new peers are turned away until records are released or Close.
//
// The default caps bound what peers can make the acceptor hold to under 1 GiB, from costs
// measured by bench/kcp/bench_kcp_server_memory (x86_64): an idle connection about 4.7 KB, one
// whose peer has filled its 1024-segment receive window with segments waiting for a missing
// one about 1.27 MB, a retired record about 0.5 KB. 768 x 1.27 MB + 4096 x 0.5 KB is about
// 977 MB. Frames the server itself queues towards a peer that acknowledges nothing add up to
// about 5.7 MB more per connection (the 4096-segment send limit), which on_report type 0 shows.
//
// Threads: start, Close and the destructor run on a user thread, never on the endpoint's loop
// thread (from inside a sink call): Close there returns -1 and does nothing. User threads may
// call accepted connections while Close runs; Close waits for those calls to finish before it
// gives the connections back, and refuses (-1) calls that come after it has begun. A
// connection's release does not wait so: it must not race the user's own calls on that same
// connection from other threads (calls begun there may find the object gone), so the user ends
// those first. It waits for no call on any other connection.
#pragma once

#include <stdint.h>

#include <map>
#include <memory>
#include <unordered_map>

#include "call_gate.h"
#include "udp_callback.h"
#include "vqnetwork/vqnetwork.h"

namespace JZ {
namespace network {

class base_udp;
class kcp_connect;

class kcp_acceptor : public iserver, public udp_callback {
 public:
  struct limits {
    size_t max_connections = 768;  // live connections
    size_t max_records = 4096;     // live and unreleased retired records together
    uint32_t idle_ms = 60000;
    uint32_t (*clock)() = nullptr;  // milliseconds for the idle time; null: the KCP clock
  };

  explicit kcp_acceptor(acceptor_sink* sink);
  kcp_acceptor(acceptor_sink* sink, limits lim);
  // Stops the endpoint when Close has not, then frees every connection. Deleting the acceptor
  // from inside one of its or its connections' sink calls (on the loop thread) is allowed: no
  // sink is called after it, and the endpoint closes and frees itself once its loop has ended.
  ~kcp_acceptor() override;

  // iserver
  int start(int port) override;
  int Close() override;
  int release() override;

  // udp_callback (loop thread)
  void on_recv(const char* data, int len, const sockaddr* from) override;
  void on_sent(int status, const sockaddr* to) override;
  void on_timer() override;

  // Takes a connection out of service; loop thread.
  void retire(kcp_connect* conn);
  // Lets go of an ended connection's record (its release); loop thread. The object goes with
  // the last reference, which a call of the loop under way may still hold.
  void give_back(kcp_connect* conn);
  // The bound port in host order (after a successful start).
  int local_port() const;

  static uint64_t sender_key(const sockaddr* addr);

 private:
  uint32_t now() const;
  void give_back_connections();

  std::shared_ptr<base_udp> endpoint_;
  acceptor_sink* sink_;
  std::map<uint64_t, std::shared_ptr<kcp_connect>> conns_;
  std::unordered_map<kcp_connect*, std::shared_ptr<kcp_connect>> retired_;
  limits limits_;
  // Shared with every connection of the current start; replaced at each start.
  std::shared_ptr<call_gate> gate_;
  // False once the destructor has begun; the loop holds a copy across sink calls.
  std::shared_ptr<bool> alive_;
};

}  // namespace network
}  // namespace JZ
