// The KCP acceptor: who gets a connection, how frames are cut from KCP messages, and how
// connections and the acceptor end.
#include <gtest/gtest.h>

#include <memory>

#include "kcp_acceptor.h"
#include "kcp_connect.h"
#include "kcp_test_util.h"

namespace {

using namespace JZ::network;
using namespace kcptest;

// Six malformed datagrams, each from its own address, must open no connection, while one
// well-formed message from a seventh address opens exactly one, and its single frame is delivered.
TEST(KcpAcceptor, OnlyWellFormedKcpDatagramsCreateConnections) {
  RecordingAcceptor sink;
  kcp_acceptor acceptor(&sink);
  ASSERT_EQ(acceptor.start(0), 0);
  // Each stranger sends from its own address; none of these is a KCP segment.
  const std::string junk[] = {"abc", "abcd", std::string(24, '\x01'),
                              segment_header(9, 81, 100) + "short",   // length beyond datagram
                              segment_header(9, 99, 0),               // unknown command
                              segment_header(9, 81, 0) + "tail"};     // partial second header
  // Owns every junk peer until the test ends, so each peer's address stays in use for as long as
  // the acceptor could still answer it.
  std::vector<std::unique_ptr<raw_peer>> peers;
  for (const std::string& d : junk) {
    peers.emplace_back(new raw_peer(9, acceptor.local_port()));
    ASSERT_EQ(peers.back()->start(), 0);
    peers.back()->send_raw(d);
  }
  raw_peer good(9, acceptor.local_port());
  ASSERT_EQ(good.start(), 0);
  good.send_message(host_frame(1, 1, "ok"));
  ASSERT_TRUE(eventually([&] {
    return sink.accepted_count() == 1 && sink.events(0).frame_count() == 1;
  }));
  // The wait above ends as soon as the good peer is in. This pause gives any junk datagram still
  // queued the time to open a second, wrong connection before the count is checked again.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(sink.accepted_count(), 1u);
  acceptor.Close();
}

// One connection must deliver four frames however they are spread over KCP messages: two frames in
// one message, one frame over three messages, and a frame with no body.
TEST(KcpAcceptor, FramesAreCutFromMessagesWhateverTheirGrouping) {
  RecordingAcceptor sink;
  kcp_acceptor acceptor(&sink);
  ASSERT_EQ(acceptor.start(0), 0);
  raw_peer peer(21, acceptor.local_port());
  ASSERT_EQ(peer.start(), 0);
  // Two frames in one message.
  peer.send_message(host_frame(1, 1, "first") + host_frame(1, 2, "second"));
  // One frame over two messages, split inside the header and then inside the body.
  std::string split = host_frame(2, 3, "split-body");
  // With a 20-byte header and the 10-byte body "split-body", the frame is 30 bytes. Bytes 0..6 end
  // inside the header, bytes 7..24 finish the header and carry "split", and bytes 25..29 carry
  // "-body".
  peer.send_message(split.substr(0, 7));
  peer.send_message(split.substr(7, 18));
  peer.send_message(split.substr(25));
  // An empty body.
  peer.send_message(host_frame(3, 4, ""));
  // Four frames: "first", "second", the reassembled "split-body" and the empty one.
  ASSERT_TRUE(eventually([&] { return sink.accepted_count() == 1 && sink.events(0).frame_count() == 4; }));
  std::vector<Frame> f = sink.events(0).frames();
  EXPECT_EQ(f[0].body, "first");
  EXPECT_EQ(f[1].body, "second");
  EXPECT_EQ(f[2].body, "split-body");
  // The kind and seq of the split frame come from the header pieces of the first two messages, so
  // a wrongly rejoined header shows up here.
  EXPECT_EQ(f[2].kind, 2);
  EXPECT_EQ(f[3].body, "");
  // An empty body still yields a frame, with its own seq.
  EXPECT_EQ(f[3].seq, 4);
  acceptor.Close();
}

// Each message holds one frame. A bad header loses that message's frame, and the next good message
// is cut normally again.
TEST(KcpAcceptor, BadFrameHeaderDropsTheBufferAndLaterFramesStillArrive) {
  RecordingAcceptor sink;
  kcp_acceptor acceptor(&sink);
  ASSERT_EQ(acceptor.start(0), 0);
  raw_peer peer(22, acceptor.local_port());
  ASSERT_EQ(peer.start(), 0);
  peer.send_message(host_frame(1, 1, "before"));
  peer.send_message(host_frame(1, 2, "bad", 21));                    // head_len not 20
  peer.send_message(host_frame(1, 3, "after"));
  peer.send_message(host_frame(1, 4, "huge", 20, 0x7FFFFFF0));        // body beyond any frame
  peer.send_message(host_frame(1, 5, "neg", 20, 0xFFFFFFFF));         // negative as int32
  peer.send_message(host_frame(1, 6, "last"));
  // Waits for seq 6, the last frame sent, so every bad message before it has been handled when the
  // size is checked.
  ASSERT_TRUE(eventually([&] {
    if (sink.accepted_count() != 1) return false;
    auto f = sink.events(0).frames();
    return !f.empty() && f.back().seq == 6;
  }));
  std::vector<Frame> f = sink.events(0).frames();
  // Only seqs 1, 3 and 6 survive: seq 2 has head_len 21, and seqs 4 and 5 declare a body length
  // that no frame can have.
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0].seq, 1);
  EXPECT_EQ(f[1].seq, 3);
  EXPECT_EQ(f[2].seq, 6);
  acceptor.Close();
}

// With max_connections set to 2, four peers on conversations 30..33 must yield exactly two
// accepted connections.
TEST(KcpAcceptor, NumberOfConnectionsIsCapped) {
  RecordingAcceptor sink;
  kcp_acceptor::limits lim;
  lim.max_connections = 2;
  kcp_acceptor acceptor(&sink, lim);
  ASSERT_EQ(acceptor.start(0), 0);
  std::vector<std::unique_ptr<raw_peer>> peers;
  for (int i = 0; i < 4; ++i) {
    peers.emplace_back(new raw_peer(30 + i, acceptor.local_port()));
    ASSERT_EQ(peers.back()->start(), 0);
    peers.back()->send_message(host_frame(1, i, "hi"));
  }
  ASSERT_TRUE(eventually([&] { return sink.accepted_count() == 2; }));
  // The wait ends at two. This pause gives the refused peers' datagrams time to open a third
  // connection before the count is rechecked.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(sink.accepted_count(), 2u);
  acceptor.Close();
}

// With idle_ms at 300, a peer that sends one message and then stays silent loses its connection
// through on_disconnect. The check is the lower bound measured from the send, not an upper bound.
TEST(KcpAcceptor, IdleConnectionExpiresWithOnDisconnect) {
  RecordingAcceptor sink;
  kcp_acceptor::limits lim;
  lim.idle_ms = 300;
  kcp_acceptor acceptor(&sink, lim);
  ASSERT_EQ(acceptor.start(0), 0);
  raw_peer peer(40, acceptor.local_port());
  ASSERT_EQ(peer.start(), 0);
  const auto sent = std::chrono::steady_clock::now();
  peer.send_message(host_frame(1, 1, "once"));
  ASSERT_TRUE(eventually([&] { return sink.accepted_count() == 1; }));
  RecordingSink& ev = sink.events(0);
  // The wait allows up to 30 s, so a slow idle check on a loaded machine does not fail the test;
  // only the earliest moment is asserted.
  ASSERT_TRUE(eventually([&] { return ev.disconnected(); }, 30000));
  // Every datagram of the peer left after `sent`: the connection expires no earlier than the
  // idle time after that (1 ms for the clocks' rounding), however late the check runs.
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - sent).count(), 299);
  // Expiry reports reason 0, once.
  EXPECT_EQ(ev.disconnects(), std::vector<int>{0});
  // An expired connection refuses writes with -1, but the pointer handed to on_accept can still be
  // called.
  EXPECT_EQ(sink.conn(0)->async_write("late", 4, 1, 1), -1);
  acceptor.Close();
}

// Two real clients share one acceptor. Ending the server side of one must not stop the endpoint
// that both connections use.
TEST(KcpAcceptor, DisconnectOfOneAcceptedConnectionLeavesTheOthersRunning) {
  RecordingAcceptor sink;
  kcp_acceptor acceptor(&sink);
  ASSERT_EQ(acceptor.start(0), 0);
  RecordingSink sink_a, sink_b;
  std::unique_ptr<iconnect> a(create_kcp_client(1)), b(create_kcp_client(2));
  a->set_sink(&sink_a);
  b->set_sink(&sink_b);
  ASSERT_EQ(a->connect("127.0.0.1", acceptor.local_port()), 0);
  ASSERT_EQ(a->async_write("a", 1, 1, 0), 0);
  ASSERT_TRUE(eventually([&] { return sink.accepted_count() == 1; }));
  ASSERT_EQ(b->connect("127.0.0.1", acceptor.local_port()), 0);
  ASSERT_EQ(b->async_write("b", 1, 2, 0), 0);
  ASSERT_TRUE(eventually([&] { return sink.accepted_count() == 2; }));

  iconnect* server_a = sink.conn(0);
  // The disconnect is reported from inside the call, so the event is already recorded when the
  // call returns.
  EXPECT_EQ(server_a->disconnect(), 0);
  EXPECT_EQ(sink.events(0).disconnects(), std::vector<int>{0});
  EXPECT_EQ(server_a->async_write("x", 1, 1, 1), -1);
  // A second disconnect of an ended connection returns 0 and reports nothing new.
  EXPECT_EQ(server_a->disconnect(), 0);
  EXPECT_EQ(sink.events(0).disconnects().size(), 1u) << "reported once";

  // The shared endpoint still serves b in both directions.
  ASSERT_EQ(b->async_write("still", 5, 2, 1), 0);
  // Two frames on b's server connection: "b" from before and "still".
  ASSERT_TRUE(eventually([&] { return sink.events(1).frame_count() == 2; }));
  ASSERT_EQ(sink.conn(1)->async_write("yes", 3, 2, 2), 0);
  ASSERT_TRUE(eventually([&] { return sink_b.frame_count() == 1; }));
  a->disconnect();
  b->disconnect();
  acceptor.Close();
}

// Ends its connection from inside the first on_data, on the loop thread.
class closes_on_first_frame : public RecordingSink, public acceptor_sink {
 public:
  // The same object becomes the sink of the connection it is handed, so its RecordingSink half
  // records that connection's frames and its disconnect.
  void on_accept(iconnect* conn) override {
    conn_ = conn;
    conn->set_sink(this);
  }
  void on_close() override {}
  void on_release() override {}
  void on_data(int kind, int seq, const char* body, int body_len) override {
    RecordingSink::on_data(kind, seq, body, body_len);
    // Only the first frame disconnects. If more frames were wrongly delivered, the result of the
    // first call would not be overwritten, and the extra frames would show up as data after
    // disconnect.
    if (!disconnected()) disconnect_result = conn_->disconnect();
  }
  iconnect* conn_ = nullptr;
  // 99 marks that disconnect has not yet returned. Tests wait for the value to change.
  std::atomic<int> disconnect_result{99};
};

// Three frames arrive in one message, and the sink ends the connection while handling the first.
// The other two must not be delivered.
TEST(KcpAcceptor, AcceptedConnectionEndedFromItsOwnOnDataGetsNoMoreFrames) {
  closes_on_first_frame sink;
  kcp_acceptor acceptor(&sink);
  ASSERT_EQ(acceptor.start(0), 0);
  raw_peer peer(70, acceptor.local_port());
  ASSERT_EQ(peer.start(), 0);
  // Three frames in one message: the cut must stop after the first.
  peer.send_message(host_frame(1, 1, "a") + host_frame(1, 2, "b") + host_frame(1, 3, "c"));
  ASSERT_TRUE(eventually([&] { return sink.disconnected(); }));
  // on_disconnect comes from inside disconnect(); its result is stored once that returns.
  ASSERT_TRUE(eventually([&] { return sink.disconnect_result.load() != 99; }));
  // Time for "b" and "c" to arrive, if the cut wrongly kept going.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(sink.disconnect_result.load(), 0);
  EXPECT_EQ(sink.frame_count(), 1u);
  EXPECT_EQ(sink.disconnects(), std::vector<int>{0});
  EXPECT_EQ(sink.data_after_disconnect(), 0);
  acceptor.Close();
}

// A client's disconnect called from inside its own on_data, on its loop thread, is refused with -1
// and reports nothing. The same call made later from the test thread succeeds.
TEST(KcpAcceptor, ClientCannotStopItsOwnEndpointFromInsideOnData) {
  RecordingAcceptor server_sink;
  kcp_acceptor acceptor(&server_sink);
  ASSERT_EQ(acceptor.start(0), 0);
  closes_on_first_frame client_sink;
  std::unique_ptr<iconnect> client(create_kcp_client(71));
  // A client has no on_accept, so the connection pointer is set directly.
  client_sink.conn_ = client.get();
  client->set_sink(&client_sink);
  ASSERT_EQ(client->connect("127.0.0.1", acceptor.local_port()), 0);
  ASSERT_EQ(client->async_write("x", 1, 1, 1), 0);
  ASSERT_TRUE(eventually([&] { return server_sink.accepted_count() == 1; }));
  // The server's reply makes the client's on_data run on the client's loop thread. That is where
  // the refused disconnect happens.
  ASSERT_EQ(server_sink.conn(0)->async_write("y", 1, 1, 1), 0);
  ASSERT_TRUE(eventually([&] { return client_sink.disconnect_result.load() != 99; }));
  EXPECT_EQ(client_sink.disconnect_result.load(), -1) << "stopping would wait for itself";
  EXPECT_TRUE(client_sink.disconnects().empty());
  EXPECT_EQ(client->disconnect(), 0);  // from this thread it works
  EXPECT_EQ(client_sink.disconnects(), std::vector<int>{0});
  acceptor.Close();
}

// Close on a started acceptor reports on_close from the loop thread, then on_release on the thread
// that called Close. Further Close calls change nothing.
TEST(KcpAcceptor, CloseReportsOnTheLoopThenReleasesOnTheCallerAndIsIdempotent) {
  RecordingAcceptor sink;
  auto acceptor = std::make_unique<kcp_acceptor>(&sink);
  // Before start, Close returns 0 and calls no sink.
  EXPECT_EQ(acceptor->Close(), 0) << "never started: nothing to close";
  EXPECT_TRUE(sink.order().empty());
  ASSERT_EQ(acceptor->start(0), 0);
  // A second start is refused with libuv's UV_EALREADY, and the running endpoint stays as it was.
  EXPECT_EQ(acceptor->start(0), UV_EALREADY);
  raw_peer peer(50, acceptor->local_port());
  ASSERT_EQ(peer.start(), 0);
  peer.send_message(host_frame(1, 1, "x"));
  ASSERT_TRUE(eventually([&] { return sink.accepted_count() == 1; }));

  EXPECT_EQ(acceptor->Close(), 0);
  EXPECT_EQ(sink.order(), (std::vector<std::string>{"close", "server_release"}));
  EXPECT_NE(sink.recorder().named("close").at(0).thread, GetCurrentThreadId());
  EXPECT_EQ(sink.recorder().named("server_release").at(0).thread, GetCurrentThreadId());
  EXPECT_EQ(acceptor->Close(), 0);
  EXPECT_EQ(sink.order().size(), 2u);
  // After Close, release still returns 0.
  EXPECT_EQ(acceptor->release(), 0);
  acceptor.reset();
}

// Destroying a running acceptor without Close must still free its port, so a new acceptor can bind
// the same number.
TEST(KcpAcceptor, DestroyingARunningAcceptorStopsItsEndpoint) {
  RecordingAcceptor sink;
  std::unique_ptr<iserver> acceptor(create_kcp_server(&sink));
  ASSERT_EQ(acceptor->start(0), 0);
  // The cast is needed because create_kcp_server returns an iserver, and local_port belongs to
  // kcp_acceptor.
  int port = static_cast<kcp_acceptor*>(acceptor.get())->local_port();
  raw_peer peer(60, port);
  ASSERT_EQ(peer.start(), 0);
  peer.send_message(host_frame(1, 1, "x"));
  ASSERT_TRUE(eventually([&] { return sink.accepted_count() == 1; }));
  acceptor.reset();  // no Close
  // The port is free again once the endpoint has closed its socket.
  kcp_acceptor again(nullptr);
  EXPECT_EQ(again.start(port), 0);
  again.Close();
}

}  // namespace
