// The KCP half as other modules see it: only the exported factories of vqnetwork.dll.
#include <gtest/gtest.h>

#include <uv.h>

#include <memory>

#include "recording_sink.h"

namespace {

using namespace JZ::network;
using namespace nettest;

// A UDP port on 127.0.0.1 that nothing holds right now (the acceptor hides the port it binds).
int free_udp_port() {
  // Creates a throwaway loop and UDP handle bound to port 0 so the system picks a free port, then
  // reads it back; the result stays 0 if bind or getsockname fails.
  uv_loop_t loop;
  uv_loop_init(&loop);
  uv_udp_t udp;
  uv_udp_init(&loop, &udp);
  sockaddr_in addr;
  uv_ip4_addr("127.0.0.1", 0, &addr);
  int port = 0;
  if (uv_udp_bind(&udp, reinterpret_cast<const sockaddr*>(&addr), 0) == 0) {
    // len is passed in as the buffer size and set by getsockname to the address length it wrote.
    int len = sizeof addr;
    if (uv_udp_getsockname(&udp, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
      port = ntohs(addr.sin_port);
  }
  // uv_close only queues the close; running the loop lets it finish, so uv_loop_close finds no
  // open handles.
  uv_close(reinterpret_cast<uv_handle_t*>(&udp), nullptr);
  uv_run(&loop, UV_RUN_DEFAULT);
  uv_loop_close(&loop);
  return port;
}

TEST(KcpExports, FactoriesHandOutAClientAndServerThatTalkAndEndCleanly) {
  RecordingAcceptor server_sink;
  iserver* server = create_kcp_server(&server_sink);
  ASSERT_NE(server, nullptr);
  int port = free_udp_port();
  ASSERT_NE(port, 0);
  ASSERT_EQ(server->start(port), 0);

  RecordingSink client_sink;
  iconnect* client = create_kcp_client(4242);
  ASSERT_NE(client, nullptr);
  client->set_sink(&client_sink);
  ASSERT_EQ(client->connect("127.0.0.1", port), 0);
  // on_connect has already run with 0 by the time connect returns, so no wait is needed.
  EXPECT_EQ(client_sink.connects(), std::vector<int>{0});
  ASSERT_EQ(client->async_write("over the dll", 12, 7, 70), 0);
  ASSERT_TRUE(eventually([&] {
    return server_sink.accepted_count() == 1 && server_sink.events(0).frame_count() == 1;
  }));
  EXPECT_EQ(server_sink.events(0).frames()[0].body, "over the dll");
  ASSERT_EQ(server_sink.conn(0)->async_write("answer", 6, 8, 80), 0);
  ASSERT_TRUE(eventually([&] { return client_sink.frame_count() == 1; }));
  EXPECT_EQ(client_sink.frames()[0].seq, 80);

  net_stats stats{};
  EXPECT_EQ(client->get_report(&stats), 0);
  // One frame sent: 20 bytes on top of its 12-byte body.
  EXPECT_EQ(stats.total_sent, 20 + 12);

  EXPECT_EQ(client->release(), 0) << "release gives nothing back for KCP";
  EXPECT_EQ(client->disconnect(), 0);
  EXPECT_EQ(client_sink.disconnects(), std::vector<int>{0});
  delete client;
  EXPECT_EQ(server->release(), 0);
  EXPECT_EQ(server->Close(), 0);
  // release on the server records nothing by itself: on_release comes only after Close has called
  // on_close.
  EXPECT_EQ(server_sink.order(), (std::vector<std::string>{"close", "server_release"}));
  delete server;
}

}  // namespace
