// The library's exported factories. Every call returns a new object and starts no thread.
#include "net_timer.h"
#include "tcp_client.h"
#include "tcp_server.h"
#include "vqnetwork/vqnetwork.h"

namespace JZ {
namespace network {

iconnect* create_tcp_client() { return new TCPClient(); }

iserver* create_tcp_server(acceptor_sink* sink) { return new TCPServer(sink); }

net_timer* create_net_timer(net_timer_sink* sink) { return new uv_net_timer(sink); }

int network_init() { return 0; }

void network_fini() {}

}  // namespace network
}  // namespace JZ
