// Owner interface of a UDP endpoint: the endpoint calls it on its loop thread. Internal to the
// library; the KCP connection and acceptor implement it as their second base.
#pragma once

struct sockaddr;

namespace JZ {
namespace network {

// Three slots in this order, no destructor slot.
class udp_callback {
 public:
  // Slot 0: one datagram of 1 to 4096 bytes from `from`.
  virtual void on_recv(const char* data, int len, const sockaddr* from) = 0;
  // Slot 1: a send has completed with libuv's status.
  virtual void on_sent(int status, const sockaddr* to) = 0;
  // Slot 2: the endpoint's periodic tick.
  virtual void on_timer() = 0;

 protected:
  ~udp_callback() {}
};

}  // namespace network
}  // namespace JZ
