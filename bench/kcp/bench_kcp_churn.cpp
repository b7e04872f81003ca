// Peers coming and going through a KCP server that releases each connection when its peer says
// goodbye, as a server of many short-lived peers does. Peers come in batches; each has its own
// UDP socket on 127.0.0.1 and its own KCP block and lingers a while after its goodbye before its
// socket closes: meanwhile its KCP still sends whatever it has not heard arrived, and once the
// socket has closed the system may give its port to a later peer. Two patterns:
//   echo     says hello, waits for the echo, then says goodbye; a peer that hears no echo gives
//            up after a bounded time (defaults: 5000 peers in batches of 250, linger 300 ms);
//   oneshot  writes hello and goodbye back to back without waiting for anything, so both come in
//            one datagram (defaults: 300 peers in one batch, linger 4000 ms).
// Prints the server's accepts and deliveries of the hello per peer (1 and 1 when the server's
// last acknowledgements reach the peer, else its resends open the conversation again), the
// peers left without an echo (echo) or with frames never acknowledged (oneshot), the
// connections the server still held after the churn and the time it took.
//   scripts/wine-run build/win64/bin/bench_kcp_churn.exe [echo|oneshot] [peers] [batch]
//                                                        [linger_ms] [give_up_ms]
#include <winsock2.h>
#include <windows.h>

#include <uv.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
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

// Echoes every frame and releases a connection in on_data when its peer says goodbye; counts
// the hellos it is handed.
class echo_sink : public connect_sink {
 public:
  echo_sink(iconnect* conn, std::atomic<size_t>* hellos) : conn_(conn), hellos_(hellos) {}
  void on_report(int, void*, int) override {}
  void on_data(int kind, int seq, const char* body, int len) override {
    const std::string text(body, static_cast<size_t>(len));
    if (text == kGoodbye) {
      conn_->release();
      return;
    }
    if (text == kHello) ++*hellos_;
    conn_->async_write(body, static_cast<unsigned>(len), kind, seq);
  }
  void on_connect(int) override {}
  void on_disconnect(int) override {}
  void on_release() override {}

 private:
  iconnect* conn_;
  std::atomic<size_t>* hellos_;
};

class releasing_server : public acceptor_sink {
 public:
  void on_accept(iconnect* conn) override {
    std::lock_guard<std::mutex> lock(m_);
    sinks_.emplace_back(new echo_sink(conn, &hellos_));
    conn->set_sink(sinks_.back().get());
  }
  void on_close() override {}
  void on_release() override {}
  size_t accepted() {
    std::lock_guard<std::mutex> lock(m_);
    return sinks_.size();
  }
  size_t hellos() const { return hellos_.load(); }

 private:
  std::atomic<size_t> hellos_{0};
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
  bool unacknowledged = false;  // frames of its own still unacknowledged when its socket closed
  int datagrams = 0;            // datagrams its KCP sent
  uint32_t since = 0;           // when the current stage began (KCP clock)

  // The frames go out together, in one datagram.
  void send(std::initializer_list<const char*> bodies) {
    for (const char* body : bodies) {
      const std::string frame = host_frame(1, 0, body);
      ikcp_send(kcp, frame.data(), static_cast<int>(frame.size()));
    }
    ikcp_flush(kcp);
  }
};

int peer_output(const char* buf, int len, ikcpcb*, void* user) {
  peer* p = static_cast<peer*>(user);
  ++p->datagrams;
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
    p->send({kGoodbye});
    p->at = peer::lingering;
    p->since = kcp_clock_ms();
  }
}

void closed_cb(uv_handle_t* h) { static_cast<peer*>(h->data)->at = peer::gone; }

struct batch {
  uv_loop_t* loop;
  std::vector<peer>* peers;
  bool oneshot;
  uint32_t linger_ms, give_up_ms;
};

// Once the loop runs, so that every peer reads its answers as they come: each peer's first
// frames, hello alone or hello and goodbye together.
void start_cb(uv_timer_t* t) {
  batch* b = static_cast<batch*>(t->data);
  for (peer& p : *b->peers) {
    p.since = kcp_clock_ms();
    ikcp_update(p.kcp, p.since);
    if (b->oneshot) {
      p.send({kHello, kGoodbye});
      p.at = peer::lingering;
    } else {
      p.send({kHello});
    }
  }
}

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
    p.unacknowledged = ikcp_waitsnd(p.kcp) > 0;
    p.at = peer::closing;
    uv_close(reinterpret_cast<uv_handle_t*>(&p.sock), closed_cb);
  }
  if (gone == b->peers->size()) uv_stop(b->loop);
}

struct outcome {
  size_t without_echo = 0;
  size_t unacknowledged = 0;
  size_t sent_again = 0;  // oneshot: peers whose KCP sent more than its one datagram
};

// Runs one batch of peers to its end.
outcome run_batch(bool oneshot, uint32_t first_conv, size_t n, const sockaddr_in& server,
                  uint32_t linger_ms, uint32_t give_up_ms) {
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
  }
  batch b{&loop, &peers, oneshot, linger_ms, give_up_ms};
  uv_timer_t start, tick;
  uv_timer_init(&loop, &start);
  uv_timer_init(&loop, &tick);
  start.data = &b;
  tick.data = &b;
  uv_timer_start(&start, start_cb, 0, 0);
  uv_timer_start(&tick, tick_cb, 10, 10);
  uv_run(&loop, UV_RUN_DEFAULT);
  uv_close(reinterpret_cast<uv_handle_t*>(&start), nullptr);
  uv_close(reinterpret_cast<uv_handle_t*>(&tick), nullptr);
  uv_run(&loop, UV_RUN_DEFAULT);
  uv_loop_close(&loop);

  outcome o;
  for (peer& p : peers) {
    if (!p.answered) ++o.without_echo;
    if (p.unacknowledged) ++o.unacknowledged;
    if (oneshot && p.datagrams > 1) ++o.sent_again;
    ikcp_release(p.kcp);
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string pattern = argc > 1 ? argv[1] : "echo";
  const bool oneshot = pattern == "oneshot";
  auto arg = [&](int i, unsigned long fallback) {
    return argc > i ? std::strtoul(argv[i], nullptr, 10) : fallback;
  };
  const size_t peers = arg(2, oneshot ? 300 : 5000);
  const size_t per_batch = arg(3, oneshot ? 300 : 250);
  const uint32_t linger_ms = static_cast<uint32_t>(arg(4, oneshot ? 4000 : 300));
  const uint32_t give_up_ms = static_cast<uint32_t>(arg(5, 5000));
  if ((!oneshot && pattern != "echo") || peers == 0 || per_batch == 0) {
    std::fprintf(stderr,
                 "usage: bench_kcp_churn [echo|oneshot] [peers] [batch] [linger_ms] [give_up_ms]\n");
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
  outcome total;
  size_t slowest_batch_ms = 0;
  for (size_t done = 0; done < peers; done += per_batch) {
    const size_t n = per_batch < peers - done ? per_batch : peers - done;
    const auto batch_began = std::chrono::steady_clock::now();
    const outcome o =
        run_batch(oneshot, static_cast<uint32_t>(done + 1), n, server, linger_ms, give_up_ms);
    total.without_echo += o.without_echo;
    total.unacknowledged += o.unacknowledged;
    total.sent_again += o.sent_again;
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
  const size_t hellos = sink.hellos();
  std::printf("KCP churn, %s: %zu peers in batches of %zu (linger %u ms", pattern.c_str(), peers,
              per_batch, linger_ms);
  if (oneshot)
    std::printf(")\n");
  else
    std::printf(", give up after %u ms)\n", give_up_ms);
  std::printf("  accepts                    %10zu\n", accepted);
  std::printf("  accepts per peer           %10.3f\n", static_cast<double>(accepted) / peers);
  std::printf("  hellos delivered           %10zu\n", hellos);
  std::printf("  deliveries per peer        %10.3f\n", static_cast<double>(hellos) / peers);
  if (oneshot) {
    std::printf("  peers that sent again      %10zu\n", total.sent_again);
    std::printf("  peers left unacknowledged  %10zu\n", total.unacknowledged);
  } else {
    std::printf("  peers without an echo      %10zu\n", total.without_echo);
  }
  std::printf("  connections held after     %10ld\n", held);
  std::printf("  slowest batch              %10zu ms\n", slowest_batch_ms);
  std::printf("  time                       %10.1f s\n", seconds);
  acceptor.Close();
  WSACleanup();
  return 0;
}
