// The TCP server and its accepted connections, driven by raw loopback peers and our client.
#include "net_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>

using namespace nettest;
using JZ::network::iconnect;
using JZ::network::iserver;

namespace {

class TcpServerTest : public ::testing::Test {
 protected:
  void SetUp() override { server = JZ::network::create_tcp_server(&acceptor); }
  // server_released is set by the tests that release the server themselves, so TearDown releases
  // it only when no test has, and then waits for on_release so that the acceptor and srec outlive
  // every callback.
  void TearDown() override {
    if (!server_released) {
      server->release();
      EXPECT_TRUE(srec.wait_count("server_release", 1, kLongWaitMs));
    }
  }
  // A port reported free can be taken before start binds it, so up to five fresh ports are tried;
  // on success, port holds the one now listening.
  void start() {
    for (int attempt = 0; attempt < 5; ++attempt) {
      port = free_port();
      if (server->start(port) == 0) return;
    }
    FAIL() << "no port to listen on";
  }
  // The server echoes every frame from inside on_data.
  void echo() {
    // The hook is installed before start, so every accepted connection's sink gets a data hook
    // that writes each frame straight back with its own kind and seq, from inside on_data.
    acceptor.accept_hook = [](iconnect* conn, RecordingSink* s) {
      s->data_hook = [conn](int kind, int seq, const std::string& body) {
        conn->async_write(body.data(), static_cast<unsigned>(body.size()), kind, seq);
      };
    };
  }
  // Copies srec's log, keeping only the events recorded for conn, in the order they were recorded.
  std::vector<Event> events_of(iconnect* conn) const {
    std::vector<Event> out;
    for (const Event& e : srec.events()) {
      if (e.conn == conn) out.push_back(e);
    }
    return out;
  }
  // Joins conn's event names with single spaces: accept, disconnect, release give "accept
  // disconnect release".
  std::string names_of(iconnect* conn) const {
    std::string s;
    for (const Event& e : events_of(conn)) s += (s.empty() ? "" : " ") + e.what;
    return s;
  }
  // Only compares the recorded pointer with conn and never dereferences it, so it can still be
  // called after the server has deleted that connection.
  bool wait_conn_released(iconnect* conn, int timeout_ms) const {
    return srec.wait(
        [conn](const std::vector<Event>& ev) {
          for (const Event& e : ev) {
            if (e.conn == conn && e.what == "release") return true;
          }
          return false;
        },
        timeout_ms);
  }

  Recorder srec;
  // Declared after srec, so it is built after srec; SetUp then hands its address to the server.
  RecordingAcceptor acceptor{srec};
  iserver* server = nullptr;
  bool server_released = false;
  int port = 0;
};

// Three clients each send 40 frames with kind c and seq i; the echo must bring back every frame to
// its own client, in order and intact.
TEST_F(TcpServerTest, ServesSeveralClientsEachWithItsOwnFrames) {
  echo();
  start();
  const int kClients = 3, kFrames = 40;
  // recs is never resized after this, so the Recorder each sink holds stays at one address.
  std::vector<Recorder> recs(kClients);
  std::vector<RecordingSink*> sinks;
  std::vector<iconnect*> clients;
  for (int c = 0; c < kClients; ++c) {
    // Heap sinks are deleted only after their client's release event, because the client may call
    // its sink until then.
    sinks.push_back(new RecordingSink(recs[c]));
    clients.push_back(JZ::network::create_tcp_client());
    clients[c]->set_sink(sinks[c]);
    ASSERT_EQ(0, clients[c]->connect("127.0.0.1", port));
  }
  for (int c = 0; c < kClients; ++c) {
    for (int i = 0; i < kFrames; ++i) {
      const std::string body = "c" + std::to_string(c) + "#" + std::to_string(i);
      ASSERT_EQ(0, clients[c]->async_write(body.data(), static_cast<unsigned>(body.size()), c, i));
    }
  }
  for (int c = 0; c < kClients; ++c) {
    // named("data") keeps the recorded order, so index i must carry seq i.
    ASSERT_TRUE(recs[c].wait_count("data", kFrames, kLongWaitMs)) << c;
    const auto data = recs[c].named("data");
    for (int i = 0; i < kFrames; ++i) {
      EXPECT_EQ(c, data[i].value);
      EXPECT_EQ(i, data[i].seq);
      EXPECT_EQ("c" + std::to_string(c) + "#" + std::to_string(i), data[i].body);
    }
  }
  EXPECT_EQ(3u, srec.count("accept"));
  // The server's events for all three connections must come from a single thread, and that thread
  // must not be the test thread.
  std::set<DWORD> threads;
  for (const Event& e : srec.events()) threads.insert(e.thread);
  EXPECT_EQ(1u, threads.size());
  EXPECT_EQ(0u, threads.count(GetCurrentThreadId()));
  for (int c = 0; c < kClients; ++c) {
    clients[c]->release();
    ASSERT_TRUE(recs[c].wait_count("release", 1, kLongWaitMs));
    delete sinks[c];
  }
}

TEST_F(TcpServerTest, PeerCloseGivesDisconnectThenReleaseAndSparesTheOthers) {
  echo();
  start();
  SOCKET a = raw_connect(port);
  SOCKET b = raw_connect(port);
  ASSERT_TRUE(srec.wait_count("accept", 2, kLongWaitMs));
  const auto conns = acceptor.connections();
  // It is not known which accepted connection belongs to a; the first release event identifies it.
  close_socket(a);
  // Which accepted connection is a: the one that goes.
  ASSERT_TRUE(srec.wait_count("release", 1, kLongWaitMs));
  iconnect* gone = srec.named("release")[0].conn;
  EXPECT_EQ("accept disconnect release", names_of(gone));
  // The first event in srec is a server callback, so its thread is the one every event of the
  // closed connection must share.
  for (const Event& e : events_of(gone)) EXPECT_EQ(srec.events()[0].thread, e.thread);

  // b's echo shows that the server still serves the other peer after a has gone.
  ASSERT_TRUE(send_all(b, frame(4, 44, "still here")));
  int kind = 0, seq = 0;
  std::string body;
  ASSERT_TRUE(recv_frame(b, &kind, &seq, &body, kLongWaitMs));
  EXPECT_EQ(4, kind);
  EXPECT_EQ(44, seq);
  EXPECT_EQ("still here", body);
  close_socket(b);
}

TEST_F(TcpServerTest, BadHeaderClosesOnlyThatConnection) {
  echo();
  start();
  SOCKET bad = raw_connect(port);
  SOCKET good = raw_connect(port);
  ASSERT_TRUE(srec.wait_count("accept", 2, kLongWaitMs));
  // Only the first and fourth header bytes are overwritten; the server must refuse the header,
  // drop only that connection and report disconnect with value 0.
  std::string le = frame(1, 1, "x");
  le[0] = 20;
  le[3] = 0;
  ASSERT_TRUE(send_all(bad, le));
  EXPECT_TRUE(wait_peer_closed(bad, kLongWaitMs));
  ASSERT_TRUE(srec.wait_count("release", 1, kLongWaitMs));
  iconnect* gone = srec.named("release")[0].conn;
  EXPECT_EQ("accept disconnect release", names_of(gone));
  EXPECT_EQ(0, srec.named("disconnect")[0].value);

  ASSERT_TRUE(send_all(good, frame(2, 3, "fine")));
  int kind = 0, seq = 0;
  std::string body;
  ASSERT_TRUE(recv_frame(good, &kind, &seq, &body, kLongWaitMs));
  EXPECT_EQ("fine", body);
  close_socket(bad);
  close_socket(good);
}

TEST_F(TcpServerTest, CloseEndsEveryConnectionThenTheListener) {
  start();
  SOCKET s[3];
  for (SOCKET& x : s) x = raw_connect(port);
  ASSERT_TRUE(srec.wait_count("accept", 3, kLongWaitMs));
  EXPECT_EQ(0, server->Close());
  // A second Close also returns 0 and must not add a second close event, as the count checked
  // below confirms.
  EXPECT_EQ(0, server->Close());
  ASSERT_TRUE(srec.wait_count("close", 1, kLongWaitMs));
  ASSERT_TRUE(srec.wait_count("release", 3, kLongWaitMs));
  for (iconnect* c : acceptor.connections()) EXPECT_EQ("accept disconnect release", names_of(c));
  for (SOCKET x : s) EXPECT_TRUE(wait_peer_closed(x, kLongWaitMs));
  EXPECT_EQ(1u, srec.count("close"));
  // A refused connection now: the listener is gone.
  EXPECT_EQ(INVALID_SOCKET, raw_connect(port));
  for (SOCKET x : s) close_socket(x);
}

// Releasing a running server closes its one connection and the listener; on_release comes last and
// on the loop thread, the one that recorded the accept.
TEST_F(TcpServerTest, ReleaseWhileRunningFinishesOnTheLoopThread) {
  start();
  SOCKET s = raw_connect(port);
  ASSERT_TRUE(srec.wait_count("accept", 1, kLongWaitMs));
  // Set before release, so TearDown does not release the server a second time.
  server_released = true;
  EXPECT_EQ(0, server->release());
  ASSERT_TRUE(srec.wait_count("server_release", 1, kLongWaitMs));
  const auto ev = srec.events();
  EXPECT_EQ("server_release", ev.back().what);
  EXPECT_EQ(ev.front().thread, ev.back().thread);
  EXPECT_EQ(1u, srec.count("close"));
  EXPECT_EQ(1u, srec.count("release"));
  close_socket(s);
}

// A server that never started has no loop, so on_release runs inside release on the calling
// thread; the count is checked without waiting.
TEST_F(TcpServerTest, ReleaseOfANeverStartedServerCallsOnReleaseAtOnce) {
  server_released = true;
  EXPECT_EQ(0, server->release());
  ASSERT_EQ(1u, srec.count("server_release"));
  EXPECT_EQ(GetCurrentThreadId(), srec.events()[0].thread);
}

TEST_F(TcpServerTest, PortInUseGivesMinusTwoAndALaterStartWorks) {
  start();
  Recorder other_rec;
  RecordingAcceptor other_acceptor(other_rec);
  iserver* other = JZ::network::create_tcp_server(&other_acceptor);
  // A port already held by the fixture's server gives -2, and the same object can still start on
  // another port.
  EXPECT_EQ(-2, other->start(port));
  int other_port = 0;
  int r = -1;
  for (int attempt = 0; attempt < 5 && r != 0; ++attempt) {
    other_port = free_port();
    r = other->start(other_port);
  }
  ASSERT_EQ(0, r);
  SOCKET s = raw_connect(other_port);
  EXPECT_NE(INVALID_SOCKET, s);
  EXPECT_TRUE(other_rec.wait_count("accept", 1, kLongWaitMs));
  other->release();
  EXPECT_TRUE(other_rec.wait_count("server_release", 1, kLongWaitMs));
  close_socket(s);
}

TEST_F(TcpServerTest, StartWhileRunningIsRefused) {
  start();
  // start on a running server returns -1, and the first listener keeps accepting.
  EXPECT_EQ(-1, server->start(free_port()));
  SOCKET s = raw_connect(port);
  EXPECT_NE(INVALID_SOCKET, s);
  EXPECT_TRUE(srec.wait_count("accept", 1, kLongWaitMs));
  close_socket(s);
}

TEST_F(TcpServerTest, StartsAgainAfterClose) {
  start();
  server->Close();
  ASSERT_TRUE(srec.wait_count("close", 1, kLongWaitMs));
  int r = -1;
  const Clock::time_point end = Clock::now() + std::chrono::seconds(3);
  while ((r = server->start(port)) == -1 && Clock::now() < end) Sleep(20);
  ASSERT_EQ(0, r);
  SOCKET s = raw_connect(port);
  ASSERT_NE(INVALID_SOCKET, s);
  EXPECT_TRUE(srec.wait_count("accept", 1, kLongWaitMs));
  close_socket(s);
}

// The frames and options are tried from this thread while the connection is known to live: its
// peer is connected and nothing has asked it to close. Its disconnect and the write after it are
// made from inside its own on_data on the server's loop thread: the server deletes the connection
// right after its on_release, once the close has completed on that loop, so only there is the
// object known to exist after the disconnect.
TEST_F(TcpServerTest, AcceptedConnectionTakesFramesUpTo10240BytesAndRefusesAfterDisconnect) {
  // Both fields start at 99, a value neither check expects, so a hook that never ran fails them;
  // make_shared keeps the results alive for as long as the hook holds them.
  struct Results {
    std::atomic<int> disconnect{99};
    std::atomic<int> write_after{99};
  };
  auto results = std::make_shared<Results>();
  acceptor.accept_hook = [results](iconnect* conn, RecordingSink* s) {
    s->data_hook = [results, conn](int, int, const std::string& body) {
      if (body != "disconnect now") return;
      results->disconnect = conn->disconnect();
      results->write_after = conn->async_write("x", 1, 1, 1);
    };
  };
  start();
  SOCKET s = raw_connect(port);
  ASSERT_TRUE(srec.wait_count("accept", 1, kLongWaitMs));
  iconnect* conn = acceptor.connections()[0];
  const std::string largest(10220, 'M');
  // The 30-byte cut in the reconnect test is a header plus 10 body bytes, so the header is 20
  // bytes: 10220 body bytes make a 10240-byte frame, and one more byte is refused with -3.
  EXPECT_EQ(-3, conn->async_write(std::string(10221, 'x').data(), 10221, 1, 1));
  EXPECT_EQ(0, conn->async_write(largest.data(), 10220, 6, 66));
  int kind = 0, seq = 0;
  std::string body;
  ASSERT_TRUE(recv_frame(s, &kind, &seq, &body, kLongWaitMs));
  EXPECT_EQ(6, kind);
  EXPECT_EQ(66, seq);
  EXPECT_EQ(largest, body);
  int v = 1;
  // set_opt takes a 4-byte value for opt_nodelay and returns -1 for a length of 8; get_report with
  // nullptr also returns -1.
  EXPECT_EQ(0, conn->set_opt(JZ::network::opt_nodelay, &v, 4));
  EXPECT_EQ(-1, conn->set_opt(JZ::network::opt_nodelay, &v, 8));
  EXPECT_EQ(-1, conn->get_report(nullptr));
  // From here on conn may be deleted at any moment: this thread makes no more calls on it.
  ASSERT_TRUE(send_all(s, frame(2, 2, "disconnect now")));
  EXPECT_TRUE(wait_peer_closed(s, kLongWaitMs));
  ASSERT_TRUE(wait_conn_released(conn, kLongWaitMs));
  EXPECT_EQ(0, results->disconnect.load());
  EXPECT_EQ(-1, results->write_after.load()) << "a write after disconnect is refused";
  // The data event is the "disconnect now" frame; the disconnect made inside its on_data then runs
  // to release.
  EXPECT_EQ("accept data disconnect release", names_of(conn));
  close_socket(s);
}

TEST_F(TcpServerTest, RecycledStreamRecordDeliversTheNextPeersFirstFrameIntact) {
  start();
  SOCKET a = raw_connect(port);
  ASSERT_TRUE(srec.wait_count("accept", 1, kLongWaitMs));
  // The header announces 100 body bytes, but only 30 bytes of the frame are sent, so the server
  // holds a partial frame when a closes.
  const std::string full = frame(1, 1, std::string(100, 'h'));
  ASSERT_TRUE(send_all(a, full.substr(0, 30)));
  // Gives the server time to read the partial frame before the stream ends.
  Sleep(100);
  close_socket(a);
  ASSERT_TRUE(srec.wait_count("release", 1, kLongWaitMs));

  SOCKET b = raw_connect(port);
  ASSERT_TRUE(srec.wait_count("accept", 2, kLongWaitMs));
  ASSERT_TRUE(send_all(b, frame(2, 2, "first frame of b")));
  ASSERT_TRUE(srec.wait_count("data", 1, kLongWaitMs));
  // b's first frame must arrive with its own kind and body, with no leftover bytes of a's cut
  // frame in front of it.
  const Event got = srec.named("data")[0];
  EXPECT_EQ(2, got.value);
  EXPECT_EQ("first frame of b", got.body);
  close_socket(b);
}

TEST_F(TcpServerTest, WritesFromOtherThreadsReachTheirPeersInOrder) {
  start();
  SOCKET s = raw_connect(port);
  ASSERT_TRUE(srec.wait_count("accept", 1, kLongWaitMs));
  iconnect* conn = acceptor.connections()[0];
  const int kFrames = 2000;
  // The writer calls conn only while its peer is connected and the server runs: it is stopped
  // and joined, on every way out of this test, before the socket closes and before TearDown
  // releases the server, either of which ends the connection. It stops at a refusal too: a
  // connection that has begun to close may be deleted before the next call.
  std::atomic<bool> stop{false};
  // Holds the first result that is neither 0 nor -3, for the failure message and the final check.
  std::atomic<int> refused{0};
  std::thread writer([&] {
    for (int i = 0; i < kFrames && !stop; ++i) {
      // Body length is i % 900 and every byte is char(i), so i = 905 gives 5 bytes; the reader
      // rebuilds the same string to compare.
      const std::string body(static_cast<size_t>(i % 900), static_cast<char>(i));
      int r;
      // -3 is retried after a 1 ms sleep, or abandoned once stop is set; any other nonzero result
      // ends the writer.
      while ((r = conn->async_write(body.data(), static_cast<unsigned>(body.size()), 1, i)) ==
             -3) {
        if (stop) return;
        Sleep(1);
      }
      if (r != 0) {
        refused = r;
        return;
      }
    }
  });
  // Its destructor also runs when an ASSERT returns early, so the writer is always stopped and
  // joined before the socket closes and before TearDown.
  struct StopAndJoin {
    std::atomic<bool>& stop;
    std::thread& t;
    ~StopAndJoin() {
      stop = true;
      if (t.joinable()) t.join();
    }
  } on_failure{stop, writer};
  // Frames must arrive in the order they were written: the i-th frame received carries seq i.
  for (int i = 0; i < kFrames; ++i) {
    int kind = 0, seq = 0;
    std::string body;
    ASSERT_TRUE(recv_frame(s, &kind, &seq, &body, kLongWaitMs))
        << i << ", writer refused with " << refused.load();
    ASSERT_EQ(i, seq);
    ASSERT_EQ(std::string(static_cast<size_t>(i % 900), static_cast<char>(i)), body);
  }
  // Its last call may still be returning after the frame has come: joined before the close.
  writer.join();
  EXPECT_EQ(0, refused.load());
  close_socket(s);
}

}  // namespace
