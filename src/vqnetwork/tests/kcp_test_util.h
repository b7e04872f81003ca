// A raw KCP peer that can put any bytes on the wire, and frame building, for the KCP connection
// and acceptor tests.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base_udp.h"
#include "ikcp.h"
#include "kcp_acceptor.h"
#include "kcp_clock.h"
#include "packet_header.h"
#include "recording_sink.h"
#include "vqnetwork/vqnetwork.h"

namespace kcptest {

using namespace JZ::network;
using nettest::eventually;
using nettest::kLongWaitMs;
using nettest::Frame;
using nettest::RecordingAcceptor;
using nettest::RecordingSink;

inline std::string host_frame(int kind, int seq, const std::string& body, uint32_t head_len = 20,
                              int64_t body_len = -1) {
  packet_header h = {head_len, 1, static_cast<uint32_t>(kind), static_cast<uint32_t>(seq),
                     body_len < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(body_len)};
  std::string out(reinterpret_cast<const char*>(&h), sizeof h);
  return out + body;
}

// A KCP segment header: conv, command (81 data, 82 ack, ...), a window of 32, length.
inline std::string segment_header(uint32_t conv, int cmd, uint32_t len, uint32_t sn = 0) {
  std::string h(24, '\0');
  std::memcpy(&h[0], &conv, 4);
  h[4] = static_cast<char>(cmd);
  h[6] = 32;
  std::memcpy(&h[12], &sn, 4);
  std::memcpy(&h[20], &len, 4);
  return h;
}

// One whole KCP message in a single data segment with sequence number sn, stamped with the
// KCP clock as a peer's KCP would send it; the peer need not keep any KCP state to send it.
inline std::string data_segment(uint32_t conv, uint32_t sn, const std::string& payload) {
  std::string h = segment_header(conv, 81, static_cast<uint32_t>(payload.size()), sn);
  const uint32_t ts = kcp_clock_ms();
  std::memcpy(&h[8], &ts, 4);
  return h + payload;
}

// An acknowledgement of sequence number sn echoing the timestamp ts, alone in its datagram; its
// una says that everything below it has arrived too.
inline std::string ack_segment(uint32_t conv, uint32_t sn, uint32_t ts, uint32_t una = 0) {
  std::string h = segment_header(conv, 82, 0, sn);
  std::memcpy(&h[8], &ts, 4);
  std::memcpy(&h[16], &una, 4);
  return h;
}

// A KCP peer driven by the test: its messages carry whatever bytes the test chooses, and it can
// send raw datagrams that are not KCP at all. Its KCP runs on the given clock (a test's own
// clock decides when it sends again what was not acknowledged).
class raw_peer : public udp_callback {
 public:
  raw_peer(uint32_t conv, int server_port, uint32_t (*clock)() = &kcp_clock_ms)
      : endpoint_(this), kcp_(ikcp_create(conv, this)), clock_(clock) {
    ikcp_setoutput(kcp_, &raw_peer::output);
    ikcp_nodelay(kcp_, 1, 10, 2, 1);
    ikcp_wndsize(kcp_, 1024, 1024);
    ikcp_setmtu(kcp_, 1319);
    uv_ip4_addr("127.0.0.1", server_port, &server_);
  }
  ~raw_peer() {
    endpoint_.stop();
    ikcp_release(kcp_);
  }
  int start() { return endpoint_.start(0, 10); }
  // One KCP message, flushed at once.
  void send_message(const std::string& bytes) { send_messages({bytes}); }
  // KCP messages written back to back and flushed together: one datagram while they fit the
  // mtu, as a peer that does not wait for answers sends them.
  void send_messages(const std::vector<std::string>& messages) {
    endpoint_.post([this, messages] {
      ikcp_update(kcp_, clock_());
      for (const std::string& m : messages) ikcp_send(kcp_, m.data(), static_cast<int>(m.size()));
      unacked = ikcp_waitsnd(kcp_);  // before the datagram can be answered
      ikcp_flush(kcp_);
    });
  }
  void send_raw(const std::string& bytes) {
    endpoint_.post([this, bytes] {
      endpoint_.send(bytes.data(), static_cast<int>(bytes.size()),
                     reinterpret_cast<const sockaddr*>(&server_));
    });
  }

  void on_recv(const char* data, int len, const sockaddr*) override {
    ++received;
    if (deaf) return;
    ikcp_input(kcp_, data, len);
    unacked = ikcp_waitsnd(kcp_);
    for (int size; (size = ikcp_peeksize(kcp_)) >= 0;) {
      std::vector<char> message(static_cast<size_t>(size) + 1);
      if (ikcp_recv(kcp_, message.data(), size) < 0) break;
      ++messages;
    }
  }
  void on_sent(int, const sockaddr*) override { ++sent; }
  void on_timer() override {
    ikcp_update(kcp_, clock_());
    ++ticks;
  }

  // Datagrams handed to the system so far: on 127.0.0.1 they are in the receiver's queue.
  std::atomic<int> sent{0};
  // Segments of its messages not yet acknowledged (as of the last send or datagram taken).
  std::atomic<int> unacked{0};
  // Datagrams that came in; a deaf peer counts them and takes nothing, so it never
  // acknowledges what it is sent.
  std::atomic<int> received{0};
  std::atomic<bool> deaf{false};
  // Whole messages it has taken from the server.
  std::atomic<int> messages{0};
  // Updates of its KCP so far (every 10 ms).
  std::atomic<int> ticks{0};

 private:
  static int output(const char* buf, int len, ikcpcb*, void* user) {
    raw_peer* self = static_cast<raw_peer*>(user);
    return self->endpoint_.send(buf, len, reinterpret_cast<const sockaddr*>(&self->server_));
  }
  base_udp endpoint_;
  ikcpcb* kcp_;
  uint32_t (*clock_)();
  sockaddr_in server_;
};

// Acceptor limits for tests: the given caps, a one-second idle expiry and the test's own clock.
inline kcp_acceptor::limits limits_on_clock(size_t max_connections, size_t max_records,
                                            uint32_t (*clock)()) {
  kcp_acceptor::limits lim;
  lim.max_connections = max_connections;
  lim.max_records = max_records;
  lim.idle_ms = 1000;
  lim.clock = clock;
  return lim;
}

}  // namespace kcptest
