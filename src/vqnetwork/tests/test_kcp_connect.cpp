// A KCP client against the acceptor over 127.0.0.1: frames, options, statistics, reports and
// the ways a connection ends.
#include <gtest/gtest.h>

#include <future>
#include <memory>

#include "kcp_acceptor.h"
#include "kcp_connect.h"
#include "kcp_test_util.h"
#include "lossy_relay.h"

namespace {

using namespace JZ::network;
using namespace kcptest;

// The member order matters. Each sink is declared before what calls it, so it is built first and
// destroyed last: client, then client_sink, then acceptor, then server_sink.
struct Pair {
  RecordingAcceptor server_sink;
  kcp_acceptor acceptor{&server_sink};
  RecordingSink client_sink;
  std::unique_ptr<iconnect> client;

  explicit Pair(unsigned conv = 77) : client(create_kcp_client(conv)) {}
  // A client whose statistics run on the given clock.
  Pair(unsigned conv, net_report::clock_fn clock) : client(new kcp_connect(conv, clock)) {}
  int port() { return acceptor.local_port(); }
  // via_port lets the client reach the acceptor through a relay. A value of 0 connects it straight
  // to the acceptor's own port.
  void start(int via_port = 0) {
    ASSERT_EQ(acceptor.start(0), 0);
    client->set_sink(&client_sink);
    ASSERT_EQ(client->connect("127.0.0.1", via_port ? via_port : port()), 0);
  }
  // Disconnects the client before closing the acceptor, so the client stops sending before the
  // endpoint that would receive its traffic goes away.
  ~Pair() {
    if (client) client->disconnect();
    acceptor.Close();
  }
};

// Three frames go from client to acceptor, with kind, seq and body checked, and one goes back. On
// the server side the accepted connection reports the client's conversation number.
TEST(KcpConnect, ClientAndAcceptorExchangeFramesBothWaysInOrder) {
  Pair p(77);
  p.start();
  ASSERT_EQ(p.client_sink.connects(), std::vector<int>{0});
  // 50000 bytes whose values cycle with i*13, so a lost, doubled or reordered piece of the body
  // changes the compared string.
  std::string big(50000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 13);
  ASSERT_EQ(p.client->async_write("hello", 5, 1, 100), 0);
  // A null body of length 0 is allowed and arrives as an empty frame.
  ASSERT_EQ(p.client->async_write(nullptr, 0, 2, 101), 0);  // empty body
  ASSERT_EQ(p.client->async_write(big.data(), static_cast<unsigned>(big.size()), 3, 102), 0);
  ASSERT_TRUE(eventually([&] {
    return p.server_sink.accepted_count() == 1 && p.server_sink.events(0).frame_count() == 3;
  }));
  std::vector<Frame> got = p.server_sink.events(0).frames();
  EXPECT_EQ(got[0].kind, 1);
  EXPECT_EQ(got[0].seq, 100);
  EXPECT_EQ(got[0].body, "hello");
  EXPECT_EQ(got[1].kind, 2);
  EXPECT_EQ(got[1].body, "");
  EXPECT_EQ(got[2].seq, 102);
  EXPECT_EQ(got[2].body, big);

  iconnect* server_conn = p.server_sink.conn(0);
  int conv = 0;
  // The server-side connection reports conv 77, the number the client was created with.
  EXPECT_EQ(server_conn->get_opt(opt_conv, &conv, 4), 0);
  EXPECT_EQ(conv, 77);
  ASSERT_EQ(server_conn->async_write("back", 4, 9, 0), 0);
  ASSERT_TRUE(eventually([&] { return p.client_sink.frame_count() == 1; }));
  EXPECT_EQ(p.client_sink.frames()[0].body, "back");
  EXPECT_EQ(p.client_sink.frames()[0].kind, 9);
}

// Two clients on one acceptor: each sender address gets its own connection, and each connection
// keeps its frames in the order they were sent.
TEST(KcpConnect, AcceptorMakesOneConnectionPerSenderAddress) {
  RecordingAcceptor server_sink;
  kcp_acceptor acceptor(&server_sink);
  ASSERT_EQ(acceptor.start(0), 0);
  RecordingSink sink_a, sink_b;
  std::unique_ptr<iconnect> a(create_kcp_client(1)), b(create_kcp_client(2));
  a->set_sink(&sink_a);
  b->set_sink(&sink_b);
  ASSERT_EQ(a->connect("127.0.0.1", acceptor.local_port()), 0);
  ASSERT_EQ(b->connect("127.0.0.1", acceptor.local_port()), 0);
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(a->async_write("a", 1, 1, i), 0);
    ASSERT_EQ(b->async_write("b", 1, 2, i), 0);
  }
  ASSERT_TRUE(eventually([&] {
    return server_sink.accepted_count() == 2 && server_sink.events(0).frame_count() == 5 &&
           server_sink.events(1).frame_count() == 5;
  }));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(server_sink.accepted_count(), 2u);
  for (size_t c = 0; c < 2; ++c) {
    std::vector<Frame> f = server_sink.events(c).frames();
    for (int i = 0; i < 5; ++i) {
      // Client a sends kind 1 and client b sends kind 2, so a connection holding frames of both
      // kinds has mixed the two senders.
      EXPECT_EQ(f[static_cast<size_t>(i)].kind, f[0].kind) << "frames of two senders mixed";
      EXPECT_EQ(f[static_cast<size_t>(i)].seq, i);
    }
  }
  a->disconnect();
  b->disconnect();
  acceptor.Close();
}

// total_sent counts frame bytes handed to KCP. total_recv counts whole datagrams, KCP headers
// included.
TEST(KcpConnect, StatisticsCountEveryByteBothWays) {
  Pair p;
  p.start();
  ASSERT_EQ(p.client->async_write("0123456789", 10, 1, 1), 0);
  ASSERT_EQ(p.client->async_write("abc", 3, 1, 2), 0);
  ASSERT_TRUE(eventually([&] {
    return p.server_sink.accepted_count() == 1 && p.server_sink.events(0).frame_count() == 2;
  }));
  ASSERT_EQ(p.server_sink.conn(0)->async_write("reply", 5, 1, 3), 0);
  ASSERT_TRUE(eventually([&] { return p.client_sink.frame_count() == 1; }));
  net_stats s;
  std::memset(&s, 0, sizeof s);
  ASSERT_EQ(p.client->get_report(&s), 0);
  // Each frame is a 20-byte header plus its body: (20+10) + (20+3) = 53.
  EXPECT_EQ(s.total_sent, 20 + 10 + 20 + 3);  // frames handed to KCP
  // The reply arrives as at least one datagram with a 24-byte KCP header, carrying a 20-byte frame
  // header and 5 body bytes. Acknowledgements only add to that, hence at-least.
  EXPECT_GE(s.total_recv, 24 + 20 + 5);       // datagrams, KCP headers included
  // Without a place to write the report, get_report fails with -1.
  EXPECT_EQ(p.client->get_report(nullptr), -1);
  // One backlog report before each send, on the sending side.
  EXPECT_EQ(p.client_sink.backlog_reports().size(), 2u);
}

// A clock the test moves by hand, so the rate window opens and closes at known times.
std::atomic<uint64_t> rate_now{0};
uint64_t rate_clock() { return rate_now.load(); }

TEST(KcpConnect, SendRateIsTheKilobitsPerSecondSentInTheWindowAWriteCloses) {
  rate_now = 100000;
  Pair p(77, &rate_clock);
  p.start();
  // 100 frames of 1000 bytes (980 of body) sent within the window...
  std::string body(980, 'r');
  // 100 frames of 20+980 bytes give 100000 bytes, all counted under the same clock value.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(p.client->async_write(body.data(), 980, 1, i), 0);
  // Waits until the loop has handed all 100000 bytes to KCP, so the window being closed already
  // holds every byte.
  ASSERT_TRUE(eventually([&] {
    net_stats s{};
    return p.client->get_report(&s) == 0 && s.total_sent == 100 * 1000;
  }));
  net_stats s{};
  ASSERT_EQ(p.client->get_report(&s), 0);
  EXPECT_EQ(s.send_rate, 0) << "no window has closed yet";
  // ...and a write 2 s later closes the window: 800 kbit over 2000 ms. Its own 20 bytes may or
  // may not be counted yet (the loop sends it), which stays below one kbit/s.
  rate_now += 2000;
  ASSERT_EQ(p.client->async_write(nullptr, 0, 1, 100), 0);
  ASSERT_EQ(p.client->get_report(&s), 0);
  // 100000 bytes is 800000 bits. Over 2000 ms that is 400000 bit/s, which is 400 kbit/s.
  EXPECT_EQ(s.send_rate, 400);
}

// Records, with each round-trip report, how many acknowledgements the client had received by
// then (every datagram the acceptor sends here is bare acknowledgements of 24 bytes each).
class rtt_sink : public RecordingSink {
 public:
  // On each round-trip report, reads the connection's own statistics from inside the callback and
  // turns total_recv into a count of acknowledgements. The lock lets acks() copy the list from the
  // test thread while reports keep arriving.
  void on_report(int type, void* data, int len) override {
    if (type == report_rtt && conn) {
      net_stats s{};
      conn->get_report(&s);
      std::lock_guard<std::mutex> lock(m_);
      acks_at_report.push_back(s.total_recv / 24);
    }
    RecordingSink::on_report(type, data, len);
  }
  std::vector<int64_t> acks() {
    std::lock_guard<std::mutex> lock(m_);
    return acks_at_report;
  }
  iconnect* conn = nullptr;

 private:
  std::mutex m_;
  std::vector<int64_t> acks_at_report;
};

TEST(KcpConnect, FirstRoundTripSampleIsSilentAndLaterOnesAreReported) {
  RecordingAcceptor server_sink;
  kcp_acceptor acceptor(&server_sink);
  ASSERT_EQ(acceptor.start(0), 0);
  // A relay with 20-30 ms each way gives round trips KCP can measure.
  lossy_relay relay(acceptor.local_port(), 0, 20, 30);
  ASSERT_EQ(relay.start(), 0);
  rtt_sink sink;
  std::unique_ptr<iconnect> client(create_kcp_client(5));
  sink.conn = client.get();
  client->set_sink(&sink);
  ASSERT_EQ(client->connect("127.0.0.1", relay.port()), 0);

  ASSERT_EQ(client->async_write("one", 3, 1, 1), 0);
  ASSERT_TRUE(eventually([&] { return server_sink.accepted_count() == 1; }));
  ASSERT_EQ(client->async_write("two", 3, 1, 2), 0);
  ASSERT_TRUE(eventually([&] { return sink.rtts().size() >= 1; }));
  // Every acknowledgement is a sample (a resent segment's too), and the first one is silent:
  // the k-th report comes with the (k+1)-th acknowledgement or later, however late they come.
  const std::vector<int64_t> acks = sink.acks();
  // For k = 0 the first report needs at least 2 acknowledgements, for k = 1 at least 3, and so on.
  // One silent first sample shifts every report by one.
  for (size_t k = 0; k < acks.size(); ++k) EXPECT_GE(acks[k], static_cast<int64_t>(k) + 2) << k;
  rtt_report r = sink.rtts()[0];
  // In milliseconds: at least the relay's 40 ms, and far below what the 40 ms would be counted
  // in microseconds (a loaded machine may stretch a round trip to seconds).
  EXPECT_GE(r.srtt, 30);
  EXPECT_LT(r.srtt, 40000);
  // The spread and the reserved field are checked on the same first report.
  EXPECT_GE(r.rtt_delta, 0);
  EXPECT_EQ(r.reserved, 0);
  net_stats s{};
  ASSERT_EQ(client->get_report(&s), 0);
  client->disconnect();
  relay.stop();
  acceptor.Close();
}

// The sink answers every backlog query with 4097, a value above the limit. Each of the five writes
// is still accepted by async_write, but none of them is sent.
TEST(KcpConnect, BacklogRaisedAboveTheLimitBySinkDropsEveryFrame) {
  Pair p;
  p.client_sink.backlog_override = 4097;
  p.start();
  for (int i = 0; i < 5; ++i) ASSERT_EQ(p.client->async_write("lost", 4, 1, i), 0);
  ASSERT_TRUE(eventually([&] {
    return p.client_sink.backlog_reports().size() == 5;
  }));
  // Time for any frame that slipped through to reach the acceptor and open a connection.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(p.server_sink.accepted_count(), 0u) << "nothing may reach the wire";
  net_stats s{};
  p.client->get_report(&s);
  // The report shows the backlog the sink gave, and that no byte went to KCP.
  EXPECT_EQ(s.waitsnd, 4097);
  EXPECT_EQ(s.total_sent, 0);
}

// Checks get_opt and set_opt before an endpoint exists, then the codes that read the peer, the
// conversation and the socket buffers, and the answers to unknown codes.
TEST(KcpConnect, OptionsFollowTheCodeTable) {
  std::unique_ptr<iconnect> c(create_kcp_client(0xC0FFEE));
  int v = 123;
  // Without an endpoint every code is refused.
  for (int code : {int(opt_peer_ip), int(opt_peer_port), int(opt_get_send_buffer), int(opt_conv), 9999})
    EXPECT_EQ(c->get_opt(code, &v, 4), -1) << code;
  EXPECT_EQ(c->set_opt(opt_set_send_buffer, &v, 4), -1);
  EXPECT_EQ(v, 123);

  RecordingAcceptor server_sink;
  kcp_acceptor acceptor(&server_sink);
  ASSERT_EQ(acceptor.start(0), 0);
  ASSERT_EQ(c->connect("127.0.0.1", acceptor.local_port()), 0);

  int conv = 0;
  EXPECT_EQ(c->get_opt(opt_conv, &conv, 4), 0);
  EXPECT_EQ(conv, 0xC0FFEE);
  int ip = 0;
  EXPECT_EQ(c->get_opt(opt_peer_ip, &ip, 4), 0);
  EXPECT_EQ(static_cast<uint32_t>(ip), htonl(0x7F000001));
  int port = -1;  // all bits set: only the low two bytes may change
  EXPECT_EQ(c->get_opt(opt_peer_port, &port, 4), 0);
  // Only 2 bytes are written, so the upper half keeps the bits set by -1. The lower half holds the
  // port in network order.
  EXPECT_EQ(static_cast<uint32_t>(port) & 0xFFFF0000u, 0xFFFF0000u);
  EXPECT_EQ(static_cast<uint16_t>(port & 0xFFFF), htons(static_cast<uint16_t>(acceptor.local_port())));

  int size = 262144;
  // 262144 bytes is 256 KiB.
  EXPECT_EQ(c->set_opt(opt_set_send_buffer, &size, 4), 0);
  EXPECT_EQ(c->set_opt(opt_set_recv_buffer, &size, 4), 0);
  int got = -1;
  EXPECT_EQ(c->get_opt(opt_get_send_buffer, &got, 4), 0);
  // The size granted is the system's choice, so only a positive value is required.
  EXPECT_GT(got, 0);
  got = -1;
  EXPECT_EQ(c->get_opt(opt_get_recv_buffer, &got, 4), 0);
  EXPECT_GT(got, 0);

  int flag = 0x1FF;
  // opt_kcp_flag takes 0x1FF, while opt_nodelay and an unknown code are refused.
  EXPECT_EQ(c->set_opt(opt_kcp_flag, &flag, 4), 0);
  int one = 1;
  EXPECT_EQ(c->set_opt(opt_nodelay, &one, 4), -1);
  EXPECT_EQ(c->set_opt(9999, &one, 4), -1);
  int untouched = 55;
  // An unknown code in get_opt returns 0 and writes nothing, unlike the -1 that set_opt gives for
  // an unknown code.
  EXPECT_EQ(c->get_opt(9999, &untouched, 4), 0);
  EXPECT_EQ(untouched, 55);
  EXPECT_EQ(c->release(), 0);
  c->disconnect();
  acceptor.Close();
}

// async_write refuses with -1 before connect, when a null body is given a length, when the body is
// one byte over max_body, and after disconnect. A body of exactly max_body goes through.
TEST(KcpConnect, AsyncWriteRefusesWhatCannotBeSent) {
  std::unique_ptr<kcp_connect> c(new kcp_connect(3));
  EXPECT_EQ(c->async_write("x", 1, 1, 1), -1) << "no endpoint before connect";
  RecordingAcceptor server_sink;
  kcp_acceptor acceptor(&server_sink);
  ASSERT_EQ(acceptor.start(0), 0);
  RecordingSink sink;
  c->set_sink(&sink);
  ASSERT_EQ(c->connect("127.0.0.1", acceptor.local_port()), 0);
  EXPECT_EQ(c->connect("127.0.0.1", acceptor.local_port()), -1) << "second connect";
  // A null body with length 10 would build a frame header promising 10 bytes that do not exist.
  EXPECT_EQ(c->async_write(nullptr, 10, 1, 1), -1) << "a header promising missing bytes";
  std::string biggest(static_cast<size_t>(c->max_body()), 'm');
  EXPECT_EQ(c->async_write(biggest.data(), static_cast<unsigned>(biggest.size()) + 1, 1, 1), -1);
  EXPECT_EQ(c->async_write(biggest.data(), static_cast<unsigned>(biggest.size()), 1, 2), 0);
  ASSERT_TRUE(eventually([&] {
    return server_sink.accepted_count() == 1 && server_sink.events(0).frame_count() == 1;
  }, 10000));
  EXPECT_EQ(server_sink.events(0).frames()[0].body.size(), biggest.size());
  EXPECT_EQ(c->disconnect(), 0);
  // Once disconnected, the client refuses writes.
  EXPECT_EQ(c->async_write("x", 1, 1, 3), -1) << "closed";
  acceptor.Close();
}

// The server keeps writing to the client while the client disconnects. No on_data may follow
// on_disconnect, even with frames still in flight.
TEST(KcpConnect, DisconnectStopsDeliveryBeforeOnDisconnect) {
  Pair p;
  p.start();
  ASSERT_EQ(p.client->async_write("hi", 2, 1, 0), 0);
  ASSERT_TRUE(eventually([&] { return p.server_sink.accepted_count() == 1; }));
  iconnect* server_conn = p.server_sink.conn(0);
  std::atomic<bool> stop_feed{false};
  // Writes roughly once per millisecond until told to stop, so frames are always in flight while
  // the client disconnects.
  std::thread feeder([&] {
    for (int i = 0; !stop_feed; ++i) {
      server_conn->async_write("data", 4, 1, i);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  ASSERT_TRUE(eventually([&] { return p.client_sink.frame_count() > 20; }));
  EXPECT_EQ(p.client->disconnect(), 0);
  // on_disconnect has run, with reason 0, by the time disconnect returns.
  EXPECT_EQ(p.client_sink.disconnects(), std::vector<int>{0});
  // The feeder keeps sending for 150 ms more, so frames reach the client's address after it has
  // disconnected.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  stop_feed = true;
  feeder.join();
  EXPECT_EQ(p.client_sink.data_after_disconnect(), 0);
  // A second disconnect returns 0.
  EXPECT_EQ(p.client->disconnect(), 0) << "nothing left to stop";
}

// Deleting a connected client without disconnect must stop its endpoint, so no later frame reaches
// its sink.
TEST(KcpConnect, DestroyingAConnectedClientStopsItsEndpoint) {
  RecordingAcceptor server_sink;
  kcp_acceptor acceptor(&server_sink);
  ASSERT_EQ(acceptor.start(0), 0);
  RecordingSink sink;
  iconnect* c = create_kcp_client(4);
  c->set_sink(&sink);
  ASSERT_EQ(c->connect("127.0.0.1", acceptor.local_port()), 0);
  ASSERT_EQ(c->async_write("x", 1, 1, 0), 0);
  ASSERT_TRUE(eventually([&] { return server_sink.accepted_count() == 1; }));
  iconnect* server_conn = server_sink.conn(0);
  // Fifty frames are queued toward the client, so some are still in flight when it is deleted.
  for (int i = 0; i < 50; ++i) server_conn->async_write("y", 1, 1, i);
  delete c;  // no disconnect first
  // The count taken right after delete; nothing may add to it from then on.
  size_t frames = sink.frame_count();
  for (int i = 0; i < 50; ++i) server_conn->async_write("z", 1, 1, i);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(sink.frame_count(), frames) << "a deleted client must not be called";
  acceptor.Close();
}

// 1000 frames sent through a relay that drops packets must all arrive, in order, on one
// connection.
TEST(KcpConnect, ThousandFramesArriveInOrderThroughALinkDroppingTwentyPercent) {
  RecordingAcceptor server_sink;
  kcp_acceptor acceptor(&server_sink);
  ASSERT_EQ(acceptor.start(0), 0);
  lossy_relay relay(acceptor.local_port(), 20, 0, 0, 99);
  ASSERT_EQ(relay.start(), 0);
  RecordingSink sink;
  std::unique_ptr<iconnect> client(create_kcp_client(6));
  client->set_sink(&sink);
  ASSERT_EQ(client->connect("127.0.0.1", relay.port()), 0);
  const int count = 1000;
  for (int i = 0; i < count; ++i) {
    std::string body = "frame " + std::to_string(i);
    ASSERT_EQ(client->async_write(body.data(), static_cast<unsigned>(body.size()), 1, i), 0);
  }
  // Resends over a lossy link are slow, hence the 30 s limit.
  ASSERT_TRUE(eventually([&] {
    return server_sink.accepted_count() >= 1 && server_sink.events(0).frame_count() == count;
  }, 30000));
  std::vector<Frame> got = server_sink.events(0).frames();
  for (int i = 0; i < count; ++i) {
    // ASSERT stops at the first frame out of place, instead of reporting up to a thousand
    // failures.
    ASSERT_EQ(got[static_cast<size_t>(i)].seq, i);
    ASSERT_EQ(got[static_cast<size_t>(i)].body, "frame " + std::to_string(i));
  }
  // Proves the relay did drop packets, so the in-order delivery above covered lost packets.
  EXPECT_GT(relay.dropped(), 0);
  // Resends from the same address do not open a second connection.
  EXPECT_EQ(server_sink.accepted_count(), 1u);
  client->disconnect();
  relay.stop();
  acceptor.Close();
}

}  // namespace

// Deletes its client from inside on_data, on the client's own loop thread.
class deletes_its_client : public RecordingSink {
 public:
  // Deletes the client from inside its own on_data, while the client's loop thread is still
  // running the call.
  void on_data(int kind, int seq, const char* body, int body_len) override {
    RecordingSink::on_data(kind, seq, body, body_len);
    delete client;
  }
  iconnect* client = nullptr;
};

// The client cannot wait for its own thread, and going on would free memory in use: the process
// stops with a message that names the mistake.
void delete_client_inside_its_sink() {
  RecordingAcceptor server_sink;
  kcp_acceptor acceptor(&server_sink);
  if (acceptor.start(0) != 0) return;
  deletes_its_client sink;
  sink.client = create_kcp_client(8);
  sink.client->set_sink(&sink);
  if (sink.client->connect("127.0.0.1", acceptor.local_port()) != 0) return;
  sink.client->async_write("x", 1, 1, 0);
  if (!server_sink.recorder().wait_count("accept", 1, kLongWaitMs)) return;
  // The server's frame makes the client's on_data run, and that call deletes the client.
  server_sink.conn(0)->async_write("y", 1, 1, 0);
  // Keeps the child alive long enough for the deletion to happen and stop the process inside this
  // function.
  std::this_thread::sleep_for(std::chrono::milliseconds(kLongWaitMs));
}

TEST(KcpConnectDeathTest, ClientDeletedInsideItsOwnSinkCallStopsTheProcessWithItsMessage) {
  // The threadsafe style runs the death test in a freshly started process, which gtest uses when
  // threads are running, as the acceptor and client loops are here.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The second argument is a regular expression that must match what the dying process writes to
  // stderr.
  EXPECT_DEATH(delete_client_inside_its_sink(), "KCP client deleted from inside its own sink call");
}
