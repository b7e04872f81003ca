/*
 * Relays UDP datagrams on loopback between one client and a server, dropping some and delaying the
 * rest to imitate a bad network. on_recv sorts each incoming datagram by its sender's port. It
 * remembers the latest non-server sender as the client, then either drops the datagram, forwards
 * it at once, or queues it with a random due time. on_timer, called through the udp_callback
 * interface, sends the queued datagrams whose time has come in order of due time. It counts as
 * overtaken each one that leaves after a later arrival. The counters are atomics so they can be
 * read from outside the callbacks.
 */
#include "lossy_relay.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace JZ {
namespace network {

namespace {
// Steady clock, so due times do not jump when the wall clock is changed.
uint64_t now_ms() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}
}  // namespace

lossy_relay::lossy_relay(int server_port, int drop_percent, int min_delay_ms, int max_delay_ms,
                         unsigned seed)
    : endpoint_(this),
      drop_percent_(drop_percent),
      min_delay_ms_(min_delay_ms),
      max_delay_ms_(max_delay_ms),
      rng_(seed) {
  // Only the port of this address is compared later to recognise the server.
  uv_ip4_addr("127.0.0.1", server_port, &server_);
  std::memset(&client_, 0, sizeof client_);
}

lossy_relay::~lossy_relay() { stop(); }

int lossy_relay::start() { return endpoint_.start(0, 1); }

void lossy_relay::stop() { endpoint_.stop(); }

void lossy_relay::on_recv(const char* data, int len, const sockaddr* from) {
  const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(from);
  // Only the port is compared, so any sender whose port differs from the server's is taken as the
  // client.
  bool from_server = in->sin_port == server_.sin_port;
  if (!from_server) {
    client_ = *in;
    have_client_ = true;
  }
  // A server datagram that comes before any client has spoken has nowhere to go; it is neither
  // forwarded nor counted as dropped.
  if (from_server && !have_client_) return;
  std::uniform_int_distribution<int> pct(0, 99);
  // The draw is 0..99, so drop_percent 30 drops on draws 0..29 (30 of 100 values); 0 drops none
  // and 100 drops every datagram.
  if (pct(rng_) < drop_percent_) {
    ++dropped_;
    return;
  }
  std::string bytes(data, data + len);
  const sockaddr_in& to = from_server ? client_ : server_;
  // A maximum of zero or less sends at once, whatever the minimum is.
  if (max_delay_ms_ <= 0) {
    forward(bytes, to);
    return;
  }
  std::uniform_int_distribution<int> delay(min_delay_ms_, max_delay_ms_);
  // Arrival numbers start at 1 by pre-increment, so the initial latest_forwarded_ of 0 lies below
  // every arrival.
  queue_.push_back(
      {now_ms() + static_cast<uint64_t>(delay(rng_)), ++arrivals_, to, std::move(bytes)});
}

void lossy_relay::on_timer() {
  uint64_t now = now_ms();
  // Datagrams leave in due order, so a shorter delay overtakes a longer one.
  std::stable_sort(queue_.begin(), queue_.end(),
                   [](const held& a, const held& b) { return a.due_ms < b.due_ms; });
  size_t n = 0;
  // The queue is sorted, so the first entry not yet due ends the pass.
  while (n < queue_.size() && queue_[n].due_ms <= now) {
    // Example: arrival 1 with an 80 ms delay and arrival 2 with a 10 ms delay; 2 leaves first and
    // sets latest to 2, then 1 < 2 counts one overtaking.
    if (queue_[n].arrival < latest_forwarded_) ++overtaken_;
    if (queue_[n].arrival > latest_forwarded_) latest_forwarded_ = queue_[n].arrival;
    forward(queue_[n].bytes, queue_[n].to);
    ++n;
  }
  // Sent entries are erased in one step after the loop, so the indices stay valid while sending.
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
}

void lossy_relay::forward(const std::string& bytes, const sockaddr_in& to) {
  ++forwarded_;
  endpoint_.send(bytes.data(), static_cast<int>(bytes.size()), reinterpret_cast<const sockaddr*>(&to));
}

}  // namespace network
}  // namespace JZ
