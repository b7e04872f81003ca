// Frames through a relay that holds datagrams back for random times, so that later ones
// overtake earlier ones (and some are lost): the receiver still gets every frame once, in order.
#include <gtest/gtest.h>

#include <memory>

#include "kcp_acceptor.h"
#include "kcp_connect.h"
#include "kcp_test_util.h"
#include "lossy_relay.h"

namespace {

using namespace JZ::network;
using namespace kcptest;

struct ReorderCase {
  const char* name;
  int drop_percent;
  int min_delay_ms, max_delay_ms;
};

class KcpOverReorderingLink : public ::testing::TestWithParam<ReorderCase> {};

TEST_P(KcpOverReorderingLink, FramesArriveOnceInOrderThoughDatagramsOvertakeEachOther) {
  RecordingAcceptor server_sink;
  kcp_acceptor acceptor(&server_sink);
  ASSERT_EQ(acceptor.start(0), 0);
  lossy_relay relay(acceptor.local_port(), GetParam().drop_percent, GetParam().min_delay_ms,
                    GetParam().max_delay_ms, 7);
  ASSERT_EQ(relay.start(), 0);
  RecordingSink sink;
  std::unique_ptr<iconnect> client(create_kcp_client(12));
  client->set_sink(&sink);
  ASSERT_EQ(client->connect("127.0.0.1", relay.port()), 0);
  const int count = 300;
  for (int i = 0; i < count; ++i) {
    // Every fifth frame spans two segments, so whole messages are rebuilt from reordered parts.
    std::string body = "frame " + std::to_string(i) + std::string(i % 5 == 0 ? 2000 : 10, '.');
    ASSERT_EQ(client->async_write(body.data(), static_cast<unsigned>(body.size()), 1, i), 0);
  }
  ASSERT_TRUE(eventually([&] {
    return server_sink.accepted_count() == 1 && server_sink.events(0).frame_count() == count;
  }, 30000));
  std::vector<Frame> got = server_sink.events(0).frames();
  for (int i = 0; i < count; ++i) {
    ASSERT_EQ(got[static_cast<size_t>(i)].seq, i);
    ASSERT_EQ(got[static_cast<size_t>(i)].body.substr(0, 6 + std::to_string(i).size()),
              "frame " + std::to_string(i));
  }
  EXPECT_GT(relay.overtaken(), 0) << "the link never reordered anything";
  if (GetParam().drop_percent > 0) EXPECT_GT(relay.dropped(), 0);
  client->disconnect();
  relay.stop();
  acceptor.Close();
}

INSTANTIATE_TEST_SUITE_P(Links, KcpOverReorderingLink,
                         ::testing::Values(ReorderCase{"Reorder", 0, 1, 40},
                                           ReorderCase{"ReorderAndDrop10", 10, 1, 40}),
                         [](const ::testing::TestParamInfo<ReorderCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
