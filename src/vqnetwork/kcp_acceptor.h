// A KCP server: one UDP endpoint on a fixed port and one kcp_connect per sender address, all on
// the endpoint's loop thread.
//
// Unchecked peers must not create unbounded state: a sender gets a connection only with a
// well-formed KCP datagram, the number of live connections is capped, and a connection that
// hears nothing valid for the idle time is closed (on_disconnect(0) on the loop thread). A
// closed connection (its own disconnect, or idle) is retired: it stops working at once and its
// object is freed after a grace time, or at Close.
#pragma once

#include <stdint.h>

#include <map>
#include <memory>
#include <vector>

#include "udp_callback.h"
#include "vqnetwork/vqnetwork.h"

namespace JZ {
namespace network {

class base_udp;
class kcp_connect;

class kcp_acceptor : public iserver, public udp_callback {
 public:
  struct limits {
    size_t max_connections = 256;
    uint32_t idle_ms = 60000;
    uint32_t retire_grace_ms = 30000;
  };

  explicit kcp_acceptor(acceptor_sink* sink);
  kcp_acceptor(acceptor_sink* sink, limits lim);
  // Stops the endpoint when Close has not, then frees every connection.
  ~kcp_acceptor() override;

  // iserver
  int start(int port) override;
  int Close() override;
  int release() override;

  // udp_callback (loop thread)
  void on_recv(const char* data, int len, const sockaddr* from) override;
  void on_sent(int status, const sockaddr* to) override;
  void on_timer() override;

  // Takes a connection out of service; loop thread.
  void retire(kcp_connect* conn);
  // The bound port in host order (after a successful start).
  int local_port() const;

  static uint64_t sender_key(const sockaddr* addr);

 private:
  struct retired_conn {
    std::shared_ptr<kcp_connect> conn;
    uint32_t since;
  };

  std::shared_ptr<base_udp> endpoint_;
  acceptor_sink* sink_;
  std::map<uint64_t, std::shared_ptr<kcp_connect>> conns_;
  std::vector<retired_conn> retired_;
  limits limits_;
};

}  // namespace network
}  // namespace JZ
