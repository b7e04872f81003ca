// Peers coming and going through a KCP server that releases each connection when its peer says
// goodbye, as a server of many short-lived peers does. Peers come in batches; each has its own
// UDP socket on 127.0.0.1 and its own KCP block, says hello, waits for the echo, says goodbye and
// lingers a while before its socket closes: meanwhile its KCP still sends (resends of the
// goodbye, which the server released before acknowledging it), and once the socket has closed
// the system may give its port to a later peer. A peer that hears no echo gives up after a
// bounded time. Prints the server's accepts per peer, the peers that gave up, the connections
// the server still held after the churn and the time it took.
//   scripts/wine-run build/win64/bin/bench_kcp_churn.exe [peers] [batch] [linger_ms] [give_up_ms]
#include <winsock2.h>
#include <windows.h>

#include <uv.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ikcp.h"
#include "kcp_acceptor.h"
#include "kcp_clock.h"
#include "kcp_connect.h"
#include "kcp_test_util.h"

using namespace JZ::network;
using kcptest::host_frame;

namespace {

const char kHello[] = "hello";
const char kGoodbye[] = "goodbye";

// Echoes every frame and releases a connection in on_data when its peer says goodbye.
class echo_sink : public connect_sink {
 public:
  explicit echo_sink(iconnect* conn) : conn_(conn) {}
  void on_report(int, void*, int) override {}
  void on_data(int kind, int seq, const char* body, int len) override {
    if (std::string(body, static_cast<size_t>(len)) == kGoodbye) {
      conn_->release();
      return;
    }
    conn_->async_write(body, static_cast<unsigned>(len), kind, seq);
  }
  void on_connect(int) override {}
  void on_disconnect(int) override {}
  void on_release() override {}

 private:
  iconnect* conn_;
};

class releasing_server : public acceptor_sink {
 public:
  void on_accept(iconnect* conn) override {
    std::lock_guard<std::mutex> lock(m_);
    sinks_.emplace_back(new echo_sink(conn));
    conn->set_sink(sinks_.back().get());
  }
  void on_close() override {}
  void on_release() override {}
  size_t accepted() {
    std::lock_guard<std::mutex> lock(m_);
    return sinks_.size();
  }

 private:
  std::mutex m_;
  std::vector<std::unique_ptr<echo_sink>> sinks_;
};

// One peer: its socket and KCP block on the batch's loop.
struct peer {
  enum stage { greeting, lingering, closing, gone };
  uv_udp_t sock;
  ikcpcb* kcp = nullptr;
  const sockaddr_in* server = nullptr;
  stage at = greeting;
  bool answered = false;
  uint32_t since = 0;  // when the current stage began (KCP clock)

  void send(const char* body) {
    const std::string frame = host_frame(1, 0, body);
    ikcp_send(kcp, frame.data(), static_cast<int>(frame.size()));
    ikcp_flush(kcp);
  }
};

int peer_output(const char* buf, int len, ikcpcb*, void* user) {
  peer* p = static_cast<peer*>(user);
  uv_buf_t b = uv_buf_init(const_cast<char*>(buf), static_cast<unsigned>(len));
  return uv_udp_try_send(&p->sock, &b, 1, reinterpret_cast<const sockaddr*>(p->server));
}

void alloc_cb(uv_handle_t*, size_t, uv_buf_t* buf) {
  static char space[2048];
  *buf = uv_buf_init(space, sizeof space);
}

void recv_cb(uv_udp_t* h, ssize_t n, const uv_buf_t* buf, const sockaddr*, unsigned) {
  peer* p = static_cast<peer*>(h->data);
  if (n <= 0 || (p->at != peer::greeting && p->at != peer::lingering)) return;
  ikcp_input(p->kcp, buf->base, static_cast<int>(n));
  char msg[256];
  while (ikcp_recv(p->kcp, msg, sizeof msg) > 0) {
    if (p->at != peer::greeting) continue;
    p->answered = true;
    p->send(kGoodbye);
    p->at = peer::lingering;
    p->since = kcp_clock_ms();
  }
}

void closed_cb(uv_handle_t* h) { static_cast<peer*>(h->data)->at = peer::gone; }

struct batch {
  uv_loop_t* loop;
  std::vector<peer>* peers;
  uint32_t linger_ms, give_up_ms;
  size_t gone = 0;
};

// Every 10 ms: drives each KCP block, and closes a peer's socket once it has lingered after its
// goodbye or given up waiting for its echo.
void tick_cb(uv_timer_t* t) {
  batch* b = static_cast<batch*>(t->data);
  const uint32_t now = kcp_clock_ms();
  size_t gone = 0;
  for (peer& p : *b->peers) {
    if (p.at == peer::gone) ++gone;
    if (p.at != peer::greeting && p.at != peer::lingering) continue;
    ikcp_update(p.kcp, now);
    const uint32_t limit = p.at == peer::greeting ? b->give_up_ms : b->linger_ms;
    if (now - p.since < limit) continue;
    p.at = peer::closing;
    uv_close(reinterpret_cast<uv_handle_t*>(&p.sock), closed_cb);
  }
  if (gone == b->peers->size()) uv_stop(b->loop);
}

// Runs one batch of peers to its end; returns how many gave up without an echo.
size_t run_batch(uint32_t first_conv, size_t n, const sockaddr_in& server, uint32_t linger_ms,
                 uint32_t give_up_ms) {
  uv_loop_t loop;
  uv_loop_init(&loop);
  std::vector<peer> peers(n);
  sockaddr_in local;
  uv_ip4_addr("127.0.0.1", 0, &local);
  for (size_t i = 0; i < n; ++i) {
    peer& p = peers[i];
    p.server = &server;
    uv_udp_init(&loop, &p.sock);
    p.sock.data = &p;
    uv_udp_bind(&p.sock, reinterpret_cast<const sockaddr*>(&local), 0);
    uv_udp_recv_start(&p.sock, alloc_cb, recv_cb);
    p.kcp = ikcp_create(first_conv + static_cast<uint32_t>(i), &p);
    ikcp_setoutput(p.kcp, peer_output);
    ikcp_nodelay(p.kcp, 1, 10, 2, 1);
    ikcp_wndsize(p.kcp, 128, 128);
    ikcp_setmtu(p.kcp, 1319);
    p.since = kcp_clock_ms();
    ikcp_update(p.kcp, p.since);
    p.send(kHello);
  }
  batch b{&loop, &peers, linger_ms, give_up_ms};
  uv_timer_t tick;
  uv_timer_init(&loop, &tick);
  tick.data = &b;
  uv_timer_start(&tick, tick_cb, 10, 10);
  uv_run(&loop, UV_RUN_DEFAULT);
  uv_close(reinterpret_cast<uv_handle_t*>(&tick), nullptr);
  uv_run(&loop, UV_RUN_DEFAULT);
  uv_loop_close(&loop);

  size_t gave_up = 0;
  for (peer& p : peers) {
    if (!p.answered) ++gave_up;
    ikcp_release(p.kcp);
  }
  return gave_up;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t peers = argc > 1 ? static_cast<size_t>(std::atoi(argv[1])) : 5000;
  const size_t per_batch = argc > 2 ? static_cast<size_t>(std::atoi(argv[2])) : 250;
  const uint32_t linger_ms = argc > 3 ? static_cast<uint32_t>(std::atoi(argv[3])) : 300;
  const uint32_t give_up_ms = argc > 4 ? static_cast<uint32_t>(std::atoi(argv[4])) : 5000;
  if (peers == 0 || per_batch == 0) {
    std::fprintf(stderr, "usage: bench_kcp_churn [peers] [batch] [linger_ms] [give_up_ms]\n");
    return 2;
  }
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 2), &wsa);
  releasing_server sink;
  kcp_acceptor acceptor(&sink);
  if (acceptor.start(0) != 0) {
    std::fprintf(stderr, "acceptor did not start\n");
    return 1;
  }
  sockaddr_in server;
  uv_ip4_addr("127.0.0.1", acceptor.local_port(), &server);

  const auto began = std::chrono::steady_clock::now();
  size_t gave_up = 0, slowest_batch_ms = 0;
  for (size_t done = 0; done < peers; done += per_batch) {
    const size_t n = per_batch < peers - done ? per_batch : peers - done;
    const auto batch_began = std::chrono::steady_clock::now();
    gave_up += run_batch(static_cast<uint32_t>(done + 1), n, server, linger_ms, give_up_ms);
    const size_t ms = static_cast<size_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now() - batch_began)
                                              .count());
    if (ms > slowest_batch_ms) slowest_batch_ms = ms;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  // The peers are gone: what the server still holds are connections nobody uses.
  const long held = kcp_connect::kcp_blocks();

  const size_t accepted = sink.accepted();
  std::printf("KCP churn: %zu peers in batches of %zu (linger %u ms, give up after %u ms)\n", peers,
              per_batch, linger_ms, give_up_ms);
  std::printf("  accepts                    %10zu\n", accepted);
  std::printf("  accepts per peer           %10.3f\n", static_cast<double>(accepted) / peers);
  std::printf("  peers without an echo      %10zu\n", gave_up);
  std::printf("  connections held after     %10ld\n", held);
  std::printf("  slowest batch              %10zu ms\n", slowest_batch_ms);
  std::printf("  time                       %10.1f s\n", seconds);
  acceptor.Close();
  WSACleanup();
  return 0;
}
