// Closing a TCP server with connections open: every connection has had its on_disconnect and
// on_release before the server's on_close, whatever order the system finishes the closes in.
#include "net_test_support.h"

#include <gtest/gtest.h>

using namespace nettest;
using JZ::network::iconnect;
using JZ::network::iserver;

namespace {

TEST(TcpServerCloseOrder, EveryConnectionEndsBeforeTheServersOnClose) {
  for (int clients : {1, 3, 8}) {
    Recorder rec;
    RecordingAcceptor acceptor(rec);
    iserver* server = JZ::network::create_tcp_server(&acceptor);
    int port = 0;
    for (int attempt = 0; attempt < 5 && port == 0; ++attempt) {
      int p = free_port();
      if (server->start(p) == 0) port = p;
    }
    ASSERT_NE(0, port);
    std::vector<SOCKET> peers;
    for (int i = 0; i < clients; ++i) peers.push_back(raw_connect(port));
    ASSERT_TRUE(rec.wait_count("accept", static_cast<size_t>(clients), kLongWaitMs));
    // Traffic under way in both directions while the close starts.
    for (iconnect* c : acceptor.connections()) c->async_write("bye", 3, 1, 1);
    for (SOCKET s : peers) send_all(s, frame(1, 1, "hello"));
    EXPECT_EQ(0, server->Close());
    ASSERT_TRUE(rec.wait_count("close", 1, kLongWaitMs));
    ASSERT_TRUE(rec.wait_count("release", static_cast<size_t>(clients), kLongWaitMs));

    std::vector<std::string> order;
    for (const Event& e : rec.events())
      if (e.what == "disconnect" || e.what == "release" || e.what == "close") order.push_back(e.what);
    std::vector<std::string> want;
    for (int i = 0; i < clients; ++i) {
      want.push_back("disconnect");
      want.push_back("release");
    }
    want.push_back("close");
    EXPECT_EQ(want, order) << clients << " clients";

    server->release();
    EXPECT_TRUE(rec.wait_count("server_release", 1, kLongWaitMs));
    for (SOCKET s : peers) close_socket(s);
  }
}

}  // namespace
