// A UDP relay on 127.0.0.1 that stands between a client and a server and plays a bad network:
// it drops a share of the datagrams and holds the others back for a random delay. The client
// sends to the relay's port; the relay forwards to the server and sends replies back to the
// client it last heard from.
#pragma once

#include <stdint.h>

#include <winsock2.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "base_udp.h"
#include "udp_callback.h"

namespace JZ {
namespace network {

class lossy_relay : public udp_callback {
 public:
  // drop_percent of the datagrams in each direction vanish; the rest arrive after a delay
  // between min_delay_ms and max_delay_ms (0 and 0: at once).
  lossy_relay(int server_port, int drop_percent, int min_delay_ms, int max_delay_ms,
              unsigned seed = 1);
  ~lossy_relay();

  int start();  // 0 or a libuv error
  void stop();
  int port() const { return endpoint_.local_port(); }
  int forwarded() const { return forwarded_.load(); }
  int dropped() const { return dropped_.load(); }
  // Datagrams that left after one that came in later than them: each was overtaken.
  int overtaken() const { return overtaken_.load(); }

  void on_recv(const char* data, int len, const sockaddr* from) override;
  void on_sent(int status, const sockaddr* to) override {}
  void on_timer() override;

 private:
  struct held {
    uint64_t due_ms;
    uint64_t arrival;
    sockaddr_in to;
    std::string bytes;
  };
  void forward(const std::string& bytes, const sockaddr_in& to);

  base_udp endpoint_;
  sockaddr_in server_;
  sockaddr_in client_;
  bool have_client_ = false;
  int drop_percent_;
  int min_delay_ms_;
  int max_delay_ms_;
  std::mt19937 rng_;
  std::vector<held> queue_;
  std::atomic<int> forwarded_{0};
  std::atomic<int> dropped_{0};
  std::atomic<int> overtaken_{0};
  uint64_t arrivals_ = 0;
  uint64_t latest_forwarded_ = 0;  // arrival number of the latest datagram sent on
};

}  // namespace network
}  // namespace JZ
