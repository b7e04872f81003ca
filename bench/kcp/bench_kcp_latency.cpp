// Sends small frames from a KCP client to a KCP acceptor through a relay that drops a share of
// the datagrams and delays the rest, both ways, and prints how long each frame took from
// async_write to on_data: median, 90th and 99th percentile and maximum. A frame that never
// arrives counts as the slowest of all ("lost" where a percentile falls on it), so losses show
// in the figures instead of vanishing from them. The run is repeated with several relay seeds
// and the spread of each figure over them is printed. With KCP_BENCH_WORST set it also lists
// the slowest frames of each run.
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
#include <string>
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

struct link_params {
  int frames, interval_ms, drop, min_delay, max_delay;
};

struct run_result {
  std::vector<int64_t> latency_us;  // per frame; -1: never delivered
  int forwarded = 0, dropped = 0, overtaken = 0, srtt = 0;
  long long sent = 0, received = 0;
};

// -1 stands for a lost frame and sorts after every delivered one.
bool faster(int64_t a, int64_t b) {
  if (a < 0) return false;
  if (b < 0) return true;
  return a < b;
}

bool run_once(const link_params& p, unsigned seed, run_result* out) {
  latency_sink frames_in(p.frames);
  server_sink accept_sink(&frames_in);
  kcp_acceptor acceptor(&accept_sink);
  if (acceptor.start(0) != 0) {
    std::fprintf(stderr, "acceptor did not start\n");
    return false;
  }
  lossy_relay relay(acceptor.local_port(), p.drop, p.min_delay, p.max_delay, seed);
  if (relay.start() != 0) {
    std::fprintf(stderr, "relay did not start\n");
    return false;
  }
  client_sink client_events;
  std::unique_ptr<iconnect> client(create_kcp_client(0x4B4350));
  client->set_sink(&client_events);
  if (client->connect("127.0.0.1", relay.port()) != 0) {
    std::fprintf(stderr, "client did not start\n");
    return false;
  }

  char body[64] = {0};
  for (int i = 0; i < p.frames; ++i) {
    frame_stamp s{now_us(), i};
    std::memcpy(body, &s, sizeof s);
    client->async_write(body, sizeof body, 1, i);
    if (p.interval_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(p.interval_ms));
  }
  // Stragglers: a frame lost several times over can take a few timeouts.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (frames_in.count() < p.frames && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));

  net_stats stats{};
  client->get_report(&stats);
  client->disconnect();
  relay.stop();
  acceptor.Close();

  out->latency_us = frames_in.latencies();
  out->forwarded = relay.forwarded();
  out->dropped = relay.dropped();
  out->overtaken = frames_in.out_of_order();
  out->srtt = client_events.srtt.load();
  out->sent = static_cast<long long>(stats.total_sent);
  out->received = static_cast<long long>(stats.total_recv);
  return true;
}

// The value at fraction q of the frames, slowest last; -1 when it falls on a lost frame.
int64_t percentile(const std::vector<int64_t>& sorted, double q) {
  size_t i = static_cast<size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[i];
}

std::string ms(int64_t us) {
  if (us < 0) return "lost";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(us) / 1000.0);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  link_params p;
  p.frames = arg(argc, argv, 1, 300);
  p.interval_ms = arg(argc, argv, 2, 20);
  p.drop = arg(argc, argv, 3, 10);
  p.min_delay = arg(argc, argv, 4, 30);
  p.max_delay = arg(argc, argv, 5, 60);
  const int seeds = arg(argc, argv, 6, 5);
  if (p.frames <= 0 || p.interval_ms < 0 || p.min_delay < 0 || p.max_delay < p.min_delay ||
      seeds <= 0) {
    std::fprintf(stderr, "usage: bench_kcp_latency [frames] [interval_ms] [drop%%] [min_ms] "
                         "[max_ms] [seeds]\n");
    return 2;
  }
  std::printf("KCP delivery latency: %d frames of 64 bytes every %d ms, link drops %d%% and delays "
              "%d-%d ms each way, %d seeds\n",
              p.frames, p.interval_ms, p.drop, p.min_delay, p.max_delay, seeds);
  std::printf("  seed  delivered  overtaken  dropped/forwarded  srtt  |  median    p90    p99    max  (ms)\n");

  const double qs[] = {0.5, 0.9, 0.99, 1.0};
  std::vector<std::vector<int64_t>> per_q(4);
  int total_lost = 0;
  for (int k = 0; k < seeds; ++k) {
    const unsigned seed = 2024 + static_cast<unsigned>(k);
    run_result r;
    if (!run_once(p, seed, &r)) return 1;
    std::vector<int64_t> sorted = r.latency_us;
    std::sort(sorted.begin(), sorted.end(), faster);
    int lost = static_cast<int>(std::count(sorted.begin(), sorted.end(), -1));
    total_lost += lost;
    std::printf("  %4u  %4d/%-4d  %9d  %7d/%-9d  %4d  |", seed, p.frames - lost, p.frames,
                r.overtaken, r.dropped, r.forwarded, r.srtt);
    for (int q = 0; q < 4; ++q) {
      int64_t v = percentile(sorted, qs[q]);
      per_q[static_cast<size_t>(q)].push_back(v);
      std::printf(" %6s", ms(v).c_str());
    }
    std::printf("\n");
    if (std::getenv("KCP_BENCH_WORST")) {
      for (size_t i = sorted.size(); i-- > 0 && sorted.size() - i <= 8;) {
        for (size_t f = 0; f < r.latency_us.size(); ++f) {
          if (r.latency_us[f] == sorted[i]) {
            std::printf("        slow frame %zu: %s ms\n", f, ms(sorted[i]).c_str());
            break;
          }
        }
      }
    }
  }
  std::printf("  spread over seeds (best .. worst):");
  const char* names[] = {"median", "p90", "p99", "max"};
  for (int q = 0; q < 4; ++q) {
    std::vector<int64_t>& v = per_q[static_cast<size_t>(q)];
    std::sort(v.begin(), v.end(), faster);
    std::printf("  %s %s..%s", names[q], ms(v.front()).c_str(), ms(v.back()).c_str());
  }
  std::printf("\n  lost frames in all runs: %d\n", total_lost);
  return total_lost == 0 ? 0 : 1;
}
