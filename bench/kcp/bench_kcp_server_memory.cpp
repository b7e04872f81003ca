// What an accepted KCP connection costs in memory, to size the acceptor's caps. It counts the
// bytes in use on every heap of the process (the KCP core, the connection, its buffers, libuv)
// and prints, per connection:
//  - idle: a peer that sent one frame, had it acknowledged and fell quiet;
//  - ended: the record an ended connection keeps until it is released;
//  - busy: the worst a peer can make a connection hold: its send backlog at the 4096-segment
//    limit towards a peer that never acknowledges, and its receive window full of segments
//    that wait for a missing one.
//   scripts/wine-run build/win64/bin/bench_kcp_server_memory.exe [idle_peers] [busy_peers]
#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kcp_acceptor.h"
#include "kcp_connect.h"
#include "kcp_test_util.h"

using namespace JZ::network;
using kcptest::data_segment;
using kcptest::host_frame;

namespace {

// Bytes in busy blocks over every heap of the process.
long long heap_bytes() {
  HANDLE heaps[64];
  DWORD n = GetProcessHeaps(64, heaps);
  long long total = 0;
  for (DWORD i = 0; i < n && i < 64; ++i) {
    if (!HeapLock(heaps[i])) continue;
    PROCESS_HEAP_ENTRY e;
    e.lpData = nullptr;
    while (HeapWalk(heaps[i], &e))
      if (e.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += static_cast<long long>(e.cbData);
    HeapUnlock(heaps[i]);
  }
  return total;
}

bool wait_for(const std::function<bool()>& pred, int ms = 60000) {
  for (int waited = 0; waited < ms; waited += 5) {
    if (pred()) return true;
    Sleep(5);
  }
  return pred();
}

// Counts what the connections tell, and the largest backlog each reported.
class counting_sink : public connect_sink {
 public:
  void on_report(int type, void* data, int) override {
    if (type == report_send_backlog && *static_cast<int*>(data) > kcp_connect::kMaxWaitSnd)
      backlog_full = true;
  }
  void on_data(int, int, const char*, int) override { ++frames; }
  void on_connect(int) override {}
  void on_disconnect(int) override {}
  void on_release() override {}
  std::atomic<int> frames{0};
  std::atomic<bool> backlog_full{false};
};

class server : public acceptor_sink {
 public:
  void on_accept(iconnect* conn) override {
    std::lock_guard<std::mutex> lock(m_);
    sinks_.emplace_back(new counting_sink);
    conn->set_sink(sinks_.back().get());
    conns_.push_back(conn);
  }
  void on_close() override {}
  void on_release() override {}
  size_t accepted() {
    std::lock_guard<std::mutex> lock(m_);
    return conns_.size();
  }
  int frames() {
    std::lock_guard<std::mutex> lock(m_);
    int n = 0;
    for (auto& s : sinks_) n += s->frames;
    return n;
  }
  std::vector<iconnect*> take(size_t from) {
    std::lock_guard<std::mutex> lock(m_);
    return std::vector<iconnect*>(conns_.begin() + static_cast<long>(from), conns_.end());
  }
  bool all_full(size_t from) {
    std::lock_guard<std::mutex> lock(m_);
    for (size_t i = from; i < sinks_.size(); ++i)
      if (!sinks_[i]->backlog_full) return false;
    return true;
  }

 private:
  std::mutex m_;
  std::vector<std::unique_ptr<counting_sink>> sinks_;
  std::vector<iconnect*> conns_;
};

// A UDP socket on 127.0.0.1 that sends to the acceptor and never reads: a peer that never
// acknowledges anything.
struct deaf_peer {
  SOCKET s;
  sockaddr_in to;
  explicit deaf_peer(int port) : s(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)) {
    sockaddr_in self = {};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&self), sizeof self);
    to = self;
    to.sin_port = htons(static_cast<u_short>(port));
  }
  ~deaf_peer() { closesocket(s); }
  void send(const std::string& d) {
    sendto(s, d.data(), static_cast<int>(d.size()), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
};

double per(long long bytes, size_t n) { return n ? static_cast<double>(bytes) / n : 0.0; }

}  // namespace

int main(int argc, char** argv) {
  const size_t idle_n = argc > 1 ? static_cast<size_t>(std::atoi(argv[1])) : 1000;
  const size_t busy_n = argc > 2 ? static_cast<size_t>(std::atoi(argv[2])) : 8;
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 2), &wsa);
  server sink;
  kcp_acceptor::limits lim;
  lim.max_connections = idle_n + busy_n + 1;
  lim.max_records = lim.max_connections;
  kcp_acceptor acceptor(&sink, lim);
  if (acceptor.start(0) != 0) {
    std::fprintf(stderr, "acceptor did not start\n");
    return 1;
  }
  const int port = acceptor.local_port();
  Sleep(200);
  const long long base = heap_bytes();

  // Idle: one frame each, acknowledged, then quiet.
  std::vector<std::unique_ptr<deaf_peer>> idle;
  for (size_t i = 0; i < idle_n; ++i) {
    idle.emplace_back(new deaf_peer(port));
    idle.back()->send(data_segment(static_cast<uint32_t>(i + 1), 0, host_frame(1, 0, "hello")));
    if (i % 64 == 63) Sleep(1);
  }
  if (!wait_for([&] { return sink.frames() == static_cast<int>(idle_n); })) {
    std::fprintf(stderr, "only %d of %zu idle peers came in\n", sink.frames(), idle_n);
    return 1;
  }
  Sleep(300);
  const long long with_idle = heap_bytes();

  // Ended but not released: the record each keeps.
  std::vector<iconnect*> idle_conns = sink.take(0);
  for (iconnect* c : idle_conns) c->disconnect();
  Sleep(200);
  const long long with_ended = heap_bytes();
  for (iconnect* c : idle_conns) c->release();
  Sleep(200);
  const long long after_release = heap_bytes();

  // Busy: the receive window filled out of order, then the send backlog to its limit.
  const size_t first_busy = sink.accepted();
  std::vector<std::unique_ptr<deaf_peer>> busy;
  const std::string payload(1295, 'r');  // one full segment (MTU 1319 less the 24-byte header)
  for (size_t i = 0; i < busy_n; ++i) {
    busy.emplace_back(new deaf_peer(port));
    const uint32_t conv = static_cast<uint32_t>(100000 + i);
    // The first segment opens the connection; then the window fills behind a missing second.
    busy.back()->send(data_segment(conv, 0, host_frame(1, 0, "busy")));
    for (uint32_t sn = 2; sn <= 1024; ++sn) {
      busy.back()->send(data_segment(conv, sn, payload));
      if (sn % 32 == 0) Sleep(1);
    }
  }
  if (!wait_for([&] { return sink.accepted() == first_busy + busy_n; })) {
    std::fprintf(stderr, "busy peers did not come in\n");
    return 1;
  }
  Sleep(300);
  const long long with_recv_full = heap_bytes();
  std::vector<iconnect*> busy_conns = sink.take(first_busy);
  std::string frame_body(100 * 1295 - 20, 'w');  // 100 segments a frame
  for (int round = 0; round < 60 && !sink.all_full(first_busy); ++round) {
    for (iconnect* c : busy_conns)
      c->async_write(frame_body.data(), static_cast<unsigned>(frame_body.size()), 1, round);
    Sleep(20);
  }
  wait_for([&] { return sink.all_full(first_busy); });
  Sleep(300);
  const long long with_busy = heap_bytes();

  std::printf("accepted KCP connection, heap bytes each (%zu idle, %zu busy peers)\n", idle_n, busy_n);
  std::printf("  idle                       %10.0f\n", per(with_idle - base, idle_n));
  std::printf("  ended, not yet released    %10.0f\n", per(with_ended - base, idle_n));
  std::printf("  after release              %10.0f\n", per(after_release - base, idle_n));
  std::printf("  busy: receive window full  %10.0f\n", per(with_recv_full - after_release, busy_n));
  std::printf("  busy: and send backlog full%10.0f\n", per(with_busy - after_release, busy_n));
  std::printf("  KCP blocks held now        %10ld\n", kcp_connect::kcp_blocks());
  acceptor.Close();
  WSACleanup();
  return 0;
}
