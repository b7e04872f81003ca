// A server of many short-lived peers, for the tests of what its peers' last datagrams do: its
// sink ends a connection in on_data when its peer says goodbye (by release unless a test says
// otherwise). A witness peer keeps a connection throughout; once a frame it sends after another
// peer's datagrams has come in, the server has dealt with those datagrams.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "kcp_acceptor.h"
#include "kcp_connect.h"
#include "kcp_test_util.h"

namespace kcptest {

const char kGoodbye[] = "goodbye";

inline int release_it(JZ::network::iconnect* conn) { return conn->release(); }
inline int disconnect_it(JZ::network::iconnect* conn) { return conn->disconnect(); }

// The two ways a user ends an accepted connection, for the tests that take each in turn.
struct EndCase {
  const char* name;
  int (*end)(JZ::network::iconnect*);
};
inline void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
inline const EndCase kEndings[] = {{"Release", &release_it}, {"Disconnect", &disconnect_it}};
inline std::string ending_name(const ::testing::TestParamInfo<EndCase>& info) {
  return info.param.name;
}

// The clock of the peers whose resends a test governs: they send nothing again until it moves.
inline std::atomic<uint32_t> peer_clock_ms{7000000};
inline uint32_t peer_clock() { return peer_clock_ms.load(); }

class ReleasingServer : public ::testing::Test {
 protected:
  // The idle clock never moves: no connection these tests make ever expires, so one that should
  // not exist keeps its address for as long as the test looks.
  static uint32_t frozen_clock() { return 5000000; }

  void SetUp() override {
    sink.accept_hook = [this](iconnect* conn, RecordingSink* conn_sink) {
      conn_sink->data_hook = [this, conn](int, int, const std::string& body) {
        if (body == kGoodbye) end_on_goodbye(conn);
      };
    };
    ASSERT_EQ(acceptor.start(0), 0);
    witness.reset(new raw_peer(0, acceptor.local_port()));
    ASSERT_EQ(witness->start(), 0);
    witness->send_raw(data_segment(kWitnessConv, witness_sn++, host_frame(1, 0, "witness")));
    ASSERT_TRUE(sink.recorder().wait_count("accept", 1, kLongWaitMs));
  }
  void TearDown() override { EXPECT_EQ(acceptor.Close(), 0); }

  std::unique_ptr<raw_peer> new_peer() {
    std::unique_ptr<raw_peer> p(new raw_peer(0, acceptor.local_port()));
    EXPECT_EQ(p->start(), 0);
    return p;
  }

  // Waits until the server has taken every datagram p has handed to the system so far.
  void catch_up(raw_peer& p, int sent) {
    ASSERT_TRUE(eventually([&] { return p.sent.load() == sent; }));
    const size_t frames = sink.events(0).frame_count();
    witness->send_raw(data_segment(kWitnessConv, witness_sn++, host_frame(1, 0, "witness")));
    ASSERT_TRUE(eventually([&] { return sink.events(0).frame_count() == frames + 1; }));
  }

  // Moves the clock of p, a peer on peer_clock, well past its resend timeout, and waits until
  // an update of p has seen the new time (and sent again whatever was still unacknowledged)
  // and the server has taken what p sent.
  void pass_resend_timeout(raw_peer& p) {
    peer_clock_ms += 1000;
    const int ticks = p.ticks.load();
    ASSERT_TRUE(eventually([&] { return p.ticks.load() >= ticks + 2; }));
    catch_up(p, p.sent.load());
  }

  // Sends datagrams from p and waits until the server has taken them. Every datagram p has
  // sent before has been handed to the system already (see come_and_say_goodbye).
  void deliver(raw_peer& p, const std::vector<std::string>& datagrams) {
    const int sent = p.sent.load() + static_cast<int>(datagrams.size());
    for (const std::string& d : datagrams) p.send_raw(d);
    catch_up(p, sent);
  }

  // Conversation conv from p: a first frame, acknowledged, then the goodbye, on which the
  // server ends the connection and acknowledges the goodbye.
  void come_and_say_goodbye(raw_peer& p, uint32_t conv) {
    const size_t index = sink.accepted_count();
    p.send_raw(data_segment(conv, 0, host_frame(1, 0, "hello")));
    EXPECT_TRUE(sink.recorder().wait_count("accept", index + 1, kLongWaitMs));
    // The acknowledgement of the first frame: from here on the server has nothing in flight
    // towards p.
    EXPECT_TRUE(eventually([&] { return p.received.load() == 1; }));
    p.send_raw(data_segment(conv, 1, host_frame(1, 1, kGoodbye)));
    EXPECT_TRUE(eventually([&] { return sink.events(index).disconnected(); }));
    EXPECT_TRUE(eventually([&] { return p.received.load() == 2; }))
        << "the goodbye was not acknowledged";
    EXPECT_TRUE(eventually([&] { return p.sent.load() == 2; }));
  }

  static constexpr uint32_t kWitnessConv = 0x7FFFFFFF;
  int (*end_on_goodbye)(iconnect*) = &release_it;
  RecordingAcceptor sink;
  kcp_acceptor acceptor{&sink, limits_on_clock(16, 16, &frozen_clock)};
  std::unique_ptr<raw_peer> witness;
  uint32_t witness_sn = 0;
};

}  // namespace kcptest
