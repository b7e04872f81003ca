// A stream lost in the middle of a frame: the part already read must not prefix the bytes of
// the next connection.
#include "net_test_support.h"

#include <gtest/gtest.h>

using namespace nettest;
using JZ::network::iconnect;

namespace {

TEST(TcpClientResync, PartialFrameOfALostStreamIsDroppedBeforeTheNextConnection) {
  Recorder rec;
  RecordingSink sink(rec);
  iconnect* client = JZ::network::create_tcp_client();
  client->set_sink(&sink);
  RawListener listener;
  ASSERT_EQ(0, client->connect("127.0.0.1", listener.port()));
  SOCKET first = listener.accept(kLongWaitMs);
  ASSERT_NE(INVALID_SOCKET, first);
  ASSERT_TRUE(rec.wait_count("connect", 1, kLongWaitMs));
  // A header announcing 100 body bytes, then only 10 of them, then the end of the stream.
  const std::string cut = frame(7, 7, std::string(100, 'p')).substr(0, 30);
  ASSERT_TRUE(send_all(first, cut));
  close_socket(first);
  ASSERT_TRUE(rec.wait_count("disconnect", 1, kLongWaitMs));

  SOCKET second = listener.accept(10000);
  ASSERT_NE(INVALID_SOCKET, second);
  ASSERT_TRUE(rec.wait_count("connect", 2, kLongWaitMs));
  ASSERT_TRUE(send_all(second, frame(5, 6, "fresh")));
  ASSERT_TRUE(rec.wait_count("data", 1, kLongWaitMs)) << rec.sequence();
  const auto got = rec.named("data");
  EXPECT_EQ(5, got[0].value);
  EXPECT_EQ(6, got[0].seq);
  EXPECT_EQ("fresh", got[0].body);
  EXPECT_EQ("connect(0) disconnect(-4095) connect(0) data", rec.sequence());

  client->release();
  EXPECT_TRUE(rec.wait_count("release", 1, kLongWaitMs));
  close_socket(second);
}

}  // namespace
