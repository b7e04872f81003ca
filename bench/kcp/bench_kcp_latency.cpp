// Sends small frames from a KCP client to a KCP acceptor through a relay that drops a share of
// the datagrams and delays the rest, both ways, and prints how long each frame took from
// async_write to on_data: average, median, 99th percentile and maximum. With KCP_BENCH_WORST set
// it also lists the slowest frames.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "kcp_acceptor.h"
#include "lossy_relay.h"
#include "vqnetwork/vqnetwork.h"

using namespace JZ::network;

namespace {

int64_t now_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct frame_stamp {
  int64_t sent_us;
  int32_t index;
};

class latency_sink : public connect_sink {
 public:
  explicit latency_sink(int frames) : arrived_(static_cast<size_t>(frames), -1) {}
  void on_report(int, void*, int) override {}
  void on_data(int, int seq, const char* body, int len) override {
    if (len < static_cast<int>(sizeof(frame_stamp)) || seq < 0 ||
        static_cast<size_t>(seq) >= arrived_.size())
      return;
    frame_stamp s;
    std::memcpy(&s, body, sizeof s);
    std::lock_guard<std::mutex> lock(m_);
    if (arrived_[static_cast<size_t>(seq)] < 0) {
      arrived_[static_cast<size_t>(seq)] = now_us() - s.sent_us;
      ++count_;
    }
    if (seq < last_seq_) ++out_of_order_;
    last_seq_ = seq;
  }
  void on_connect(int) override {}
  void on_disconnect(int) override {}
  void on_release() override {}

  int count() {
    std::lock_guard<std::mutex> lock(m_);
    return count_;
  }
  std::vector<int64_t> latencies() {
    std::lock_guard<std::mutex> lock(m_);
    return arrived_;
  }
  int out_of_order() {
    std::lock_guard<std::mutex> lock(m_);
    return out_of_order_;
  }

 private:
  std::mutex m_;
  std::vector<int64_t> arrived_;
  int count_ = 0;
  int last_seq_ = -1;
  int out_of_order_ = 0;
};

// The client hears only acknowledgements, so its smoothed RTT comes from the round-trip reports.
class client_sink : public connect_sink {
 public:
  void on_report(int type, void* data, int len) override {
    if (type == report_rtt && len == static_cast<int>(sizeof(rtt_report)))
      srtt = static_cast<rtt_report*>(data)->srtt;
  }
  void on_data(int, int, const char*, int) override {}
  void on_connect(int) override {}
  void on_disconnect(int) override {}
  void on_release() override {}
  std::atomic<int> srtt{0};
};

class server_sink : public acceptor_sink {
 public:
  explicit server_sink(latency_sink* frames) : frames_(frames) {}
  void on_accept(iconnect* conn) override { conn->set_sink(frames_); }
  void on_close() override {}
  void on_release() override {}

 private:
  latency_sink* frames_;
};

int arg(int argc, char** argv, int i, int fallback) {
  return argc > i ? std::atoi(argv[i]) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = arg(argc, argv, 1, 500);
  const int interval_ms = arg(argc, argv, 2, 20);
  const int drop = arg(argc, argv, 3, 10);
  const int min_delay = arg(argc, argv, 4, 30);
  const int max_delay = arg(argc, argv, 5, 60);
  if (frames <= 0 || interval_ms < 0 || min_delay < 0 || max_delay < min_delay) {
    std::fprintf(stderr, "usage: bench_kcp_latency [frames] [interval_ms] [drop%%] [min_ms] [max_ms]\n");
    return 2;
  }

  latency_sink frames_in(frames);
  server_sink accept_sink(&frames_in);
  kcp_acceptor acceptor(&accept_sink);
  if (acceptor.start(0) != 0) {
    std::fprintf(stderr, "acceptor did not start\n");
    return 1;
  }
  lossy_relay relay(acceptor.local_port(), drop, min_delay, max_delay, 2024);
  if (relay.start() != 0) {
    std::fprintf(stderr, "relay did not start\n");
    return 1;
  }
  client_sink client_events;
  std::unique_ptr<iconnect> client(create_kcp_client(0x4B4350));
  client->set_sink(&client_events);
  if (client->connect("127.0.0.1", relay.port()) != 0) {
    std::fprintf(stderr, "client did not start\n");
    return 1;
  }

  char body[64] = {0};
  for (int i = 0; i < frames; ++i) {
    frame_stamp s{now_us(), i};
    std::memcpy(body, &s, sizeof s);
    client->async_write(body, sizeof body, 1, i);
    if (interval_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(interval_ms));
  }
  // Stragglers: a frame lost several times over can take a few timeouts.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (frames_in.count() < frames && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));

  net_stats stats{};
  client->get_report(&stats);
  client->disconnect();
  relay.stop();
  acceptor.Close();

  std::vector<int64_t> all = frames_in.latencies();
  if (std::getenv("KCP_BENCH_WORST")) {
    std::vector<std::pair<int64_t, int>> worst;
    for (size_t i = 0; i < all.size(); ++i) worst.push_back({all[i], static_cast<int>(i)});
    std::sort(worst.rbegin(), worst.rend());
    for (size_t i = 0; i < worst.size() && i < 8; ++i)
      std::printf("  slow frame %d: %.1f ms\n", worst[i].second, worst[i].first / 1000.0);
  }
  std::vector<int64_t> got;
  for (int64_t v : all)
    if (v >= 0) got.push_back(v);
  std::sort(got.begin(), got.end());
  std::printf("KCP delivery latency: %d frames of %d bytes every %d ms, link drops %d%% and delays "
              "%d-%d ms each way\n",
              frames, static_cast<int>(sizeof body), interval_ms, drop, min_delay, max_delay);
  std::printf("  delivered      %zu of %d (%d overtaken)\n", got.size(), frames,
              frames_in.out_of_order());
  std::printf("  relay          %d datagrams forwarded, %d dropped\n", relay.forwarded(),
              relay.dropped());
  if (got.empty()) return 1;
  double sum = 0;
  for (int64_t v : got) sum += static_cast<double>(v);
  auto pct = [&](double p) {
    size_t i = static_cast<size_t>(p * static_cast<double>(got.size() - 1));
    return static_cast<double>(got[i]) / 1000.0;
  };
  std::printf("  latency ms     avg %.1f  min %.1f  median %.1f  p99 %.1f  max %.1f\n",
              sum / static_cast<double>(got.size()) / 1000.0, pct(0.0), pct(0.5), pct(0.99),
              pct(1.0));
  std::printf("  client         srtt %d ms, %lld bytes sent, %lld bytes received\n",
              client_events.srtt.load(),
              static_cast<long long>(stats.total_sent), static_cast<long long>(stats.total_recv));
  return got.size() == static_cast<size_t>(frames) ? 0 : 1;
}
