// Public face of vqnetwork.dll: framed TCP client and server, KCP connections and acceptor, and a
// repeating timer, each driven by an event loop on a thread of its own.
//
// The virtual operations of every interface below are declared in their slot order; users in
// other modules call them by slot, so the order must never change and nothing may be inserted.
// Results are int: 0 for success, negative codes for failures. Nothing is thrown across this
// interface. Events reach the user only through the sink interfaces, which the user implements
// and keeps alive until the object calling them has delivered its last call.
#pragma once

#include <stdint.h>

#ifdef VQNETWORK_BUILD
#define VQNETWORK_API __declspec(dllexport)
#else
#define VQNETWORK_API __declspec(dllimport)
#endif

namespace JZ {
namespace network {

// Results shared by the connection classes.
enum net_result : int {
  net_ok = 0,
  net_refused = -1,     // closed, wrong option size, no endpoint
  net_ring_full = -3,   // no room for the whole frame in a TCP send ring
};

// Reasons of connect_sink::on_disconnect that are the library's own (the others are libuv
// codes, which are -4xxx on Windows and never collide with these).
enum disconnect_reason : int {
  disconnect_overflow = -101,    // a frame that cannot fit the 10240-byte reassembly buffer
  disconnect_bad_header = -102,  // a header whose length word is not 20
};

// Option codes of iconnect::set_opt and iconnect::get_opt; every value goes through an int*
// of size 4.
enum net_option : int {
  opt_peer_ip = 0x1001,          // 4097 get: KCP peer IPv4 address, network order
  opt_peer_port = 0x1002,        // 4098 get: KCP peer port, network order, written as 16 bits
  opt_set_send_buffer = 0x1009,  // 4105 set: KCP UDP send buffer size
  opt_get_send_buffer = 0x100A,  // 4106 get: TCP client ring capacity / KCP UDP send buffer
  opt_set_recv_buffer = 0x100B,  // 4107 set: KCP UDP receive buffer size
  opt_get_recv_buffer = 0x100C,  // 4108 get: KCP UDP receive buffer size
  opt_send_pending = 0x100D,     // 4109 get: bytes waiting in a TCP client's send ring
  opt_nodelay = 0x1010,          // 4112 set: TCP no-delay
  opt_keepalive = 0x1013,        // 4115 set: TCP keep-alive on, value = delay in seconds
  opt_kcp_flag = 0x1017,         // 4119 set: KCP stores the low byte
  opt_conv = 0x1018,             // 4120 get: KCP conversation id
};

// Statistics of a KCP connection, filled by iconnect::get_report.
struct net_stats {
  int32_t reserved0;   // not written
  int32_t srtt;        // smoothed round-trip time, ms
  int32_t waitsnd;     // segments waiting to be sent or acknowledged
  int32_t send_rate;   // send rate of the last window
  int32_t reserved4;   // not written
  int32_t reserved5;   // not written
  int64_t total_sent;  // bytes sent since the connection was made
  int64_t total_recv;  // bytes received since the connection was made
};
static_assert(sizeof(net_stats) == 40, "net_stats layout is part of the interface");

// Round-trip record handed to connect_sink::on_report with type 1 (length 20).
struct rtt_report {
  int32_t rtt_delta;  // |sample - smoothed RTT before the sample|
  int32_t srtt;       // smoothed RTT after the sample
  int32_t nsnd_buf;   // segments sent and awaiting acknowledgement
  int32_t nsnd_que;   // segments queued and not yet sent
  int32_t reserved;   // always 0
};
static_assert(sizeof(rtt_report) == 20, "rtt_report layout is part of the interface");

// on_report types.
enum report_type : int {
  report_send_backlog = 0,  // data: one int32, the send backlog; the sink may change it
  report_rtt = 1,           // data: one rtt_report
};

class connect_sink;

// One connection. Implemented by the TCP client, the TCP server's accepted connections and the
// KCP connection.
//
// KCP connections: all but on_connect and on_disconnect reach the sink on the endpoint's loop
// thread. A client connection's disconnect() from inside its own sink calls returns -1 (it
// would wait for its own thread), and deleting the client there stops the process with a
// message: do both from another thread.
//
// A connection accepted by a TCP server belongs to it, and the server deletes it right after its
// on_release. async_write, set_opt, disconnect and release may be called on it from any thread
// (the server's loop carries out what they ask; none of them waits for it). A user whose other
// threads call it makes those calls end before on_release returns and makes none after it, for
// example under a lock that on_release also takes.
//
// A connection made by a KCP acceptor belongs to it and is never deleted by the user. It may be
// disconnected from anywhere, its sink included. Its lifetime: it stays valid, also after it has
// ended (disconnect or idle expiry), until the user releases it or the acceptor's on_release
// comes, whichever is first. release() gives its record back to the acceptor; a connection that
// has not ended is ended first (on_disconnect(0) on the caller's thread, as disconnect does);
// the pointer is dead once release has returned. It may be called from any thread, the
// connection's own sink calls included, and returns -1 once the acceptor's Close has begun
// (Close gives every record back itself). Unlike Close, release does not wait for calls that
// other threads have begun on the same connection: it must not race them, so the user lets
// them finish first and makes none after. Calls on the acceptor's other connections are
// neither waited for nor disturbed. A server whose sink releases its ended connections
// keeps taking new peers for as long as it runs; one that never releases them holds a record
// for every peer it has seen and stops taking new ones at the acceptor's record cap (see
// iserver) until Close.
//
// A KCP connection that its user ends (disconnect, or release of a live one) first sends the
// acknowledgements it still owes its peer, for everything it took, delivered or not (ended from
// a round-trip report, for the whole datagram that report came from, once it has been taken);
// then it sends nothing more, as one that ends by idle expiry sends nothing. Its own frames still
// unsent or unacknowledged are dropped.
class iconnect {
 public:
  // Slot 0. The TCP objects are given back with release(); a KCP client by deletion after
  // disconnect(); a KCP acceptor's connection with release() (see above).
  virtual ~iconnect() {}
  // Slot 1: the receiver of this connection's events; set before connect().
  virtual void set_sink(connect_sink* sink) = 0;
  // Slot 2: queue one frame carrying kind and seq; any thread. 0 queued, -1 refused, -3 ring
  // full.
  virtual int async_write(const void* body, unsigned len, int kind, int seq) = 0;
  // Slot 3: start connecting.
  virtual int connect(const char* host, int port) = 0;
  // Slot 4 and 5: options (net_option), size must be 4 for the TCP classes.
  virtual int set_opt(int type, int* value, int size) = 0;
  virtual int get_opt(int type, int* value, int size) = 0;
  // Slot 6: close the connection.
  virtual int disconnect() = 0;
  // Slot 7: give the object back: a TCP object itself, a KCP acceptor's connection its record
  // (see above); a KCP client returns 0 and keeps everything.
  virtual int release() = 0;
  // Slot 8: statistics of a KCP connection; the TCP classes return -1 and write nothing.
  virtual int get_report(net_stats* stats) = 0;
};

// Receiver of one connection's events; implemented by the user.
class connect_sink {
 public:
  // Slot 0: never called by the library.
  virtual ~connect_sink() {}
  // Slot 1: KCP only; type is a report_type.
  virtual void on_report(int type, void* data, int len) = 0;
  // Slot 2: one complete frame; body is valid only during the call.
  virtual void on_data(int kind, int seq, const char* body, int body_len) = 0;
  // Slot 3: 0 after each successful connection, else the error of a failed attempt.
  virtual void on_connect(int status) = 0;
  // Slot 4: the connection has gone (a libuv read error, -101, -102, or 0).
  virtual void on_disconnect(int reason) = 0;
  // Slot 5: TCP only: the last call; the connection object is deleted right after it.
  virtual void on_release() = 0;
};

// One listening server. Implemented by the TCP server and the KCP acceptor.
//
// KCP acceptor: a peer's address gets a connection with the first data segment of its
// conversation; anything else from an address without one is dropped unanswered (such as the
// last acknowledgements of a peer whose connection was released). A connection ended by its
// user acknowledges what it took before it falls silent, so its peer does not send it again;
// when those acknowledgements are lost, the peer's resend of its first segment opens a new
// connection that delivers the same frames again, as for any conversation without a
// handshake. Close() runs on a user thread; from inside a sink call (the loop thread) it
// returns -1 and does nothing. Calls that other threads have begun on its connections when
// Close starts finish first; later ones return -1; on_release comes after both. Deleting the
// acceptor from inside one of its or its connections' sink calls is allowed: no sink is called
// after it, and its endpoint closes and frees itself once its loop has ended.
//
// Caps of a KCP acceptor: at most 768 live connections and 4096 records (live connections plus
// ended ones not yet released). Together they keep what peers can make it hold under 1 GiB (a
// peer that fills its connection's receive window pins about 1.3 MB; an idle connection costs
// about 5 KB, an ended record about 0.5 KB); frames the server itself queues to a peer that
// does not acknowledge add up to about 5.7 MB per connection (on_report type 0 shows that
// backlog). A new peer beyond either cap gets no connection and no answer, as if nothing
// listened: its datagrams are dropped, and its own resends get it in once a connection has
// ended (disconnect, or 60 s without a valid datagram) or, at the record cap, once a record has
// been released.
class iserver {
 public:
  // Slot 0. The TCP server is given back with release(); the KCP acceptor by deletion after
  // Close().
  virtual ~iserver() {}
  // Slot 1: listen on all IPv4 addresses of port.
  virtual int start(int port) = 0;
  // Slot 2: stop listening and close every connection.
  virtual int Close() = 0;
  // Slot 3: give the object back.
  virtual int release() = 0;
};

// Receiver of a server's events; implemented by the user.
class acceptor_sink {
 public:
  // Slot 0: never called by the library.
  virtual ~acceptor_sink() {}
  // Slot 1: a new connection, owned by the server; set its sink here to miss no frame.
  virtual void on_accept(iconnect* conn) = 0;
  // Slot 2: reserved, never called by the library.
  virtual void on_reserved() {}
  // Slot 3: the listening endpoint has closed.
  virtual void on_close() = 0;
  // Slot 4: the last call before the server deletes itself.
  virtual void on_release() = 0;
};

// A repeating timer. No destructor slot: it is given back with release().
class net_timer {
 public:
  // Slot 0: fire every ms milliseconds, the first time ms from now; again restarts the period.
  virtual void schedule(int ms) = 0;
  // Slot 1: stop firing; the timer can be scheduled again.
  virtual void cancel() = 0;
  // Slot 2: stop and give the object back.
  virtual void release() = 0;

 protected:
  ~net_timer() {}
};

// Receiver of a timer's ticks, called on the timer's own thread. One slot, no destructor slot.
class net_timer_sink {
 public:
  virtual void on_timer(net_timer* timer) = 0;

 protected:
  ~net_timer_sink() {}
};

// Factories: every call returns a new object (never null) and starts no thread.
VQNETWORK_API iconnect* create_tcp_client();
VQNETWORK_API iserver* create_tcp_server(acceptor_sink* sink);
VQNETWORK_API iconnect* create_kcp_client(unsigned conv);
VQNETWORK_API iserver* create_kcp_server(acceptor_sink* sink);
VQNETWORK_API net_timer* create_net_timer(net_timer_sink* sink);
// Kept for callers that pair them around their use of the library; they do nothing.
VQNETWORK_API int network_init();
VQNETWORK_API void network_fini();

}  // namespace network
}  // namespace JZ
