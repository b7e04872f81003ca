// Exported factories of the KCP half of the library.
#include "kcp_acceptor.h"
#include "kcp_connect.h"

namespace JZ {
namespace network {

iconnect* create_kcp_client(unsigned conv) { return new kcp_connect(conv); }

iserver* create_kcp_server(acceptor_sink* sink) { return new kcp_acceptor(sink); }

}  // namespace network
}  // namespace JZ
