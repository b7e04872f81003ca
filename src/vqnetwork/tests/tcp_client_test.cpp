// The TCP client against our own server and against raw loopback peers.
#include "net_test_support.h"

#include "vqcommon/log.h"

#include <gtest/gtest.h>
#include <uv.h>

#include <atomic>
#include <thread>

using namespace nettest;
using JZ::network::iconnect;
using JZ::network::iserver;

namespace {

const char kLoopback[] = "127.0.0.1";
// The log line a client's loop thread writes last, once the object no longer runs.
const char kLoopExit[] = "Tcp runing. exit";

// Each test gets a fresh client whose calls go to rec. A server is made only by start_server, and
// it records into srec, so the two sides' events never mix.
class TcpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    client = JZ::network::create_tcp_client();
    client->set_sink(&sink);
  }
  // The client is released unless the test already did so. The wait on "release" keeps rec and
  // sink alive until the library has finished with them. The server is treated the same way.
  void TearDown() override {
    if (!client_released) {
      client->release();
      EXPECT_TRUE(rec.wait_count("release", 1, kLongWaitMs));
    }
    if (server) {
      server->release();
      EXPECT_TRUE(srec.wait_count("server_release", 1, kLongWaitMs));
    }
  }
  void start_server() {
    server = JZ::network::create_tcp_server(&acceptor);
    // A port reported free can be taken before start binds it, so up to five ports are tried.
    // FAIL() leaves only this helper.
    for (int attempt = 0; attempt < 5; ++attempt) {
      port = free_port();
      if (server->start(port) == 0) return;
    }
    FAIL() << "no port to listen on";
  }
  void release_client() {
    // The flag is set before the call, so TearDown never releases a second time.
    client_released = true;
    client->release();
  }
  iconnect* accepted(size_t i) const {
    const auto conns = acceptor.connections();
    // Returns nullptr when fewer than i + 1 connections have been accepted.
    return i < conns.size() ? conns[i] : nullptr;
  }

  Recorder rec;
  RecordingSink sink{rec};
  iconnect* client = nullptr;
  bool client_released = false;

  Recorder srec;
  RecordingAcceptor acceptor{srec};
  iserver* server = nullptr;
  int port = 0;
};

TEST_F(TcpClientTest, ExchangesFramesWithKindAndSeqBothWaysFromSeveralThreads) {
  start_server();
  ASSERT_EQ(0, client->connect(kLoopback, port));
  ASSERT_TRUE(rec.wait_count("connect", 1, kLongWaitMs));
  ASSERT_EQ(0, rec.named("connect")[0].value);
  ASSERT_TRUE(srec.wait_count("accept", 1, kLongWaitMs));

  // Four threads each write 300 frames with kind t + 1 and seq i, from 0 to 299. The body length
  // also varies with i % 50.
  const int kThreads = 4, kFrames = 300;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([this, t] {
      for (int i = 0; i < kFrames; ++i) {
        const std::string body = "t" + std::to_string(t) + "-" + std::to_string(i) +
                                 std::string(static_cast<size_t>(i % 50), 'x');
        int r;
        // -3 means the frame does not fit in the send ring, as the ring tests below show. The
        // writer retries every 1 ms until it is taken.
        while ((r = client->async_write(body.data(), static_cast<unsigned>(body.size()), t + 1,
                                        i)) == -3) {
          Sleep(1);
        }
        ASSERT_EQ(0, r);
      }
    });
  }
  for (auto& w : writers) w.join();
  ASSERT_TRUE(srec.wait_count("data", kThreads * kFrames, 10000));
  // Frames from one thread must arrive in order with their own seq and body, while frames from
  // different threads may interleave. The vector is sized kThreads + 1 because kinds start at 1.
  std::vector<int> next(kThreads + 1, 0);
  for (const Event& e : srec.named("data")) {
    ASSERT_GE(e.value, 1);
    ASSERT_LE(e.value, kThreads);
    const int i = next[e.value]++;
    EXPECT_EQ(i, e.seq);
    EXPECT_EQ("t" + std::to_string(e.value - 1) + "-" + std::to_string(i) +
                  std::string(static_cast<size_t>(i % 50), 'x'),
              e.body);
  }

  iconnect* peer = accepted(0);
  ASSERT_NE(nullptr, peer);
  const int kDown = 200;
  std::vector<std::thread> down_writers;
  for (int t = 0; t < 2; ++t) {
    // Two server-side writers send back to the client with kinds 7 and 8 and seqs from 1000.
    down_writers.emplace_back([peer, t] {
      for (int i = 0; i < kDown; ++i) {
        const std::string body = "down" + std::to_string(t) + "-" + std::to_string(i);
        int r;
        while ((r = peer->async_write(body.data(), static_cast<unsigned>(body.size()), 7 + t,
                                      1000 + i)) == -3) {
          Sleep(1);
        }
        ASSERT_EQ(0, r);
      }
    });
  }
  for (auto& w : down_writers) w.join();
  ASSERT_TRUE(rec.wait_count("data", 2 * kDown, kLongWaitMs));
  int down_next[2] = {0, 0};
  for (const Event& e : rec.named("data")) {
    ASSERT_TRUE(e.value == 7 || e.value == 8);
    const int t = e.value - 7;
    const int i = down_next[t]++;
    EXPECT_EQ(1000 + i, e.seq);
    EXPECT_EQ("down" + std::to_string(t) + "-" + std::to_string(i), e.body);
  }
  // Every sink call came on the client's loop thread.
  const DWORD loop_thread = rec.events()[0].thread;
  EXPECT_NE(GetCurrentThreadId(), loop_thread);
  for (const Event& e : rec.events()) EXPECT_EQ(loop_thread, e.thread) << e.what;
}

// A ping-pong run: the client sends "login" from on_connect and the server echoes each frame from
// its on_data. The client writes the echo again with seq + 1 until seq 200, so 201 frames with
// seqs 0..200 must arrive, all sent from inside sink calls on the loop threads.
TEST_F(TcpClientTest, WritesFromInsideOnConnectAndOnDataGoOut) {
  start_server();
  // The server echoes from inside its own on_data.
  acceptor.accept_hook = [](iconnect* conn, RecordingSink* s) {
    s->data_hook = [conn](int kind, int seq, const std::string& body) {
      conn->async_write(body.data(), static_cast<unsigned>(body.size()), kind, seq);
    };
  };
  std::atomic<int> failures(0);
  sink.connect_hook = [&](int status) {
    if (status == 0 && client->async_write("login", 5, 1, 0) != 0) ++failures;
  };
  sink.data_hook = [&](int kind, int seq, const std::string& body) {
    if (seq < 200 && client->async_write(body.data(), static_cast<unsigned>(body.size()), kind,
                                         seq + 1) != 0) {
      ++failures;
    }
  };
  ASSERT_EQ(0, client->connect(kLoopback, port));
  ASSERT_TRUE(rec.wait_count("data", 201, 10000));
  EXPECT_EQ(0, failures.load());
  const auto data = rec.named("data");
  for (int i = 0; i <= 200; ++i) {
    EXPECT_EQ(i, data[i].seq);
    EXPECT_EQ("login", data[i].body);
  }
}

TEST_F(TcpClientTest, ReconnectsAboutOneSecondAfterALossAndDropsFramesOfTheOldConnection) {
  start_server();
  std::atomic<int> connects(0);
  sink.connect_hook = [&](int status) {
    if (status == 0 && ++connects == 2) client->async_write("fresh", 5, 2, 1);
  };
  // A write made from inside on_disconnect, and the "stale-gap" writes below, are accepted with 0.
  // They must never reach the new connection.
  sink.disconnect_hook = [&](int) { client->async_write("stale-inside", 12, 9, 9); };
  ASSERT_EQ(0, client->connect(kLoopback, port));
  ASSERT_TRUE(srec.wait_count("accept", 1, kLongWaitMs));
  ASSERT_TRUE(rec.wait_count("connect", 1, kLongWaitMs));

  // The server closes the stream (asked for from this thread, carried to its loop).
  const Clock::time_point lost = Clock::now();
  ASSERT_EQ(0, accepted(0)->disconnect());
  ASSERT_TRUE(rec.wait_count("disconnect", 1, kLongWaitMs));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(0, client->async_write("stale-gap", 9, 9, 10 + i));

  ASSERT_TRUE(rec.wait_count("connect", 2, kLongWaitMs));
  // -4095 is libuv's UV_EOF on Windows: the client saw the server end the stream.
  EXPECT_EQ("connect(0) disconnect(-4095) connect(0)", rec.sequence());
  // The wait starts when the client sees the loss, after `lost`: the new connection comes no
  // earlier than a second later (1 ms for the clocks' rounding). A loaded machine only delays
  // it; a first wait of two seconds (the doubled one) always comes 2000 ms or more after the
  // loss was reported, so that bound leaves a whole second for lateness.
  EXPECT_GE(ms_between(lost, rec.named("connect")[1].at), 999);
  // The reconnect must come within 2000 ms of the reported loss. A missing first wait or a doubled
  // one fails here.
  EXPECT_LT(ms_between(rec.named("disconnect")[0].at, rec.named("connect")[1].at), 2000);

  ASSERT_TRUE(srec.wait_count("data", 1, kLongWaitMs));
  // This gives any stale frame time to arrive before the count is checked, so only "fresh" on the
  // second accepted connection may be there.
  Sleep(300);
  const auto got = srec.named("data");
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ("fresh", got[0].body);
  EXPECT_EQ(accepted(1), got[0].conn);
}

TEST_F(TcpClientTest, WaitsDoubleUpToTenSecondsWhileTheServerIsDown) {
  start_server();
  ASSERT_EQ(0, client->connect(kLoopback, port));
  ASSERT_TRUE(rec.wait_count("connect", 1, kLongWaitMs));
  const Clock::time_point down = Clock::now();
  server->Close();
  ASSERT_TRUE(rec.wait_count("disconnect", 1, kLongWaitMs));
  // Refused attempts at +1000, then 2000, 4000, 8000, 10000, 10000 ms after each refusal.
  ASSERT_TRUE(rec.wait_count("connect", 7, 90000));
  const auto connects = rec.named("connect");
  const int expected[] = {1000, 2000, 4000, 8000, 10000, 10000};
  // Each wait starts at or after the end of the one before, so attempt n comes no earlier than
  // the sum of the first n waits after the server went down. Lateness under load only adds;
  // each wait is shorter than the next step of the doubling (twice its own length, which a
  // wait one step ahead always reaches), leaving lateness as much as the wait itself. Together
  // they tell a wrong start, a missed doubling or a missing cap.
  Clock::time_point prev = rec.named("disconnect")[0].at;
  int sum = 0;
  for (int i = 0; i < 6; ++i) {
    const Event& e = connects[static_cast<size_t>(i) + 1];
    sum += expected[i];
    EXPECT_EQ(UV_ECONNREFUSED, e.value) << i;
    // For example, attempt 3 comes no earlier than 1000 + 2000 + 4000 = 7000 ms after the server
    // went down. The 1 ms covers clock rounding.
    EXPECT_GE(ms_between(down, e.at), sum - 1) << "attempt " << i + 1;
    EXPECT_LT(ms_between(prev, e.at), expected[i] * 2) << "attempt " << i + 1;
    prev = e.at;
  }
  // disconnect() during the wait ends the loop: no further attempt.
  ASSERT_EQ(0, client->disconnect());
  ASSERT_TRUE(rec.wait_count("disconnect", 2, kLongWaitMs));
  EXPECT_EQ(0, rec.named("disconnect")[1].value);
  // Any attempt that wrongly survived the disconnect would show up in this half second.
  Sleep(500);
  EXPECT_EQ(7u, rec.count("connect"));
  release_client();
  ASSERT_EQ(1u, rec.count("release"));
  // The loop has ended by now, so on_release comes on the caller's thread.
  EXPECT_EQ(GetCurrentThreadId(), rec.named("release")[0].thread);
}

TEST_F(TcpClientTest, RefusedFirstConnectionIsReportedOnceAndNotRetried) {
  // SourceLog collects the tcp_client log lines, so the test can wait for the loop thread's last
  // line.
  SourceLog log("tcp_client");
  const int closed_port = free_port();
  ASSERT_EQ(0, client->connect(kLoopback, closed_port));
  ASSERT_TRUE(rec.wait_count("connect", 1, kLongWaitMs));
  EXPECT_EQ(UV_ECONNREFUSED, rec.named("connect")[0].value);
  // 2500 ms is well past the 1000 ms first wait after a loss, so a retry would already have been
  // reported.
  Sleep(2500);
  // -4078 is the UV_ECONNREFUSED value checked on the line before.
  EXPECT_EQ("connect(-4078)", rec.sequence());

  ASSERT_EQ(0, client->disconnect());
  ASSERT_TRUE(rec.wait_count("disconnect", 1, kLongWaitMs));
  // Waiting for the loop's exit line makes the release below find no running loop.
  ASSERT_TRUE(log.lines.wait_count(kLoopExit, 1, kLongWaitMs));
  release_client();
  EXPECT_EQ("connect(-4078) disconnect(0) release", rec.sequence());
  const auto ev = rec.events();
  EXPECT_EQ(ev[0].thread, ev[1].thread);         // both on the loop thread
  EXPECT_NE(GetCurrentThreadId(), ev[0].thread);
  EXPECT_EQ(GetCurrentThreadId(), ev[2].thread);  // the loop had ended: caller's thread
}

TEST_F(TcpClientTest, ReleaseBeforeConnectCallsOnReleaseAtOnceOnTheCallersThread) {
  // With no loop started, on_release comes at once, inside release, on this thread.
  release_client();
  ASSERT_EQ("release", rec.sequence());
  EXPECT_EQ(GetCurrentThreadId(), rec.events()[0].thread);
}

TEST_F(TcpClientTest, ReleaseWhileRunningEndsOnTheLoopThreadWithoutDisconnect) {
  start_server();
  ASSERT_EQ(0, client->connect(kLoopback, port));
  ASSERT_TRUE(rec.wait_count("connect", 1, kLongWaitMs));
  release_client();
  ASSERT_TRUE(rec.wait_count("release", 1, kLongWaitMs));
  // This gives a late disconnect call time to appear. Release of a running client gives none.
  Sleep(100);
  EXPECT_EQ("connect(0) release", rec.sequence());
  EXPECT_EQ(rec.events()[0].thread, rec.events()[1].thread);
}

TEST_F(TcpClientTest, DisconnectThenReleaseAtOnceGivesOnlyOnRelease) {
  start_server();
  ASSERT_EQ(0, client->connect(kLoopback, port));
  ASSERT_TRUE(rec.wait_count("connect", 1, kLongWaitMs));
  client->disconnect();
  release_client();
  ASSERT_TRUE(rec.wait_count("release", 1, kLongWaitMs));
  Sleep(100);
  // Either the loop ended after the release (one call, on the loop thread), or it ended first
  // (on_disconnect(0) on the loop thread, then on_release).
  const std::string seq = rec.sequence();
  // disconnect and release race on the loop, so both orders are accepted. Either way the first two
  // calls share the loop thread.
  ASSERT_TRUE(seq == "connect(0) release" || seq == "connect(0) disconnect(0) release") << seq;
  EXPECT_EQ(rec.events()[0].thread, rec.events()[1].thread);
}

TEST_F(TcpClientTest, ReleaseAfterTheLoopEndedCallsOnReleaseOnTheCallersThread) {
  SourceLog log("tcp_client");
  start_server();
  ASSERT_EQ(0, client->connect(kLoopback, port));
  ASSERT_TRUE(rec.wait_count("connect", 1, kLongWaitMs));
  client->disconnect();
  ASSERT_TRUE(rec.wait_count("disconnect", 1, kLongWaitMs));
  ASSERT_TRUE(log.lines.wait_count(kLoopExit, 1, kLongWaitMs));
  // Once the loop has exited, writes are refused with -1.
  EXPECT_EQ(-1, client->async_write("x", 1, 1, 1));
  release_client();
  EXPECT_EQ("connect(0) disconnect(0) release", rec.sequence());
  EXPECT_EQ(rec.events()[0].thread, rec.events()[1].thread);
  EXPECT_EQ(GetCurrentThreadId(), rec.events()[2].thread);
}

TEST_F(TcpClientTest, ReleaseFromInsideOnDataFinishesOnTheLoopThread) {
  start_server();
  sink.data_hook = [&](int, int, const std::string&) {
    // client_released is set inside the hook so that TearDown does not release again, and so that
    // later frames do not call release twice.
    if (!client_released) {
      client_released = true;
      client->release();
    }
  };
  // The server writes its frames from inside on_accept, on its loop thread. Once the first frame
  // is in, the client ends its stream and the server closes and deletes its side of it: writes
  // from this thread could come after that.
  acceptor.accept_hook = [](iconnect* conn, RecordingSink*) {
    for (int i = 0; i < 3; ++i) conn->async_write("abc", 3, 1, i);
  };
  ASSERT_EQ(0, client->connect(kLoopback, port));
  ASSERT_TRUE(srec.wait_count("accept", 1, kLongWaitMs));
  ASSERT_TRUE(rec.wait_count("release", 1, kLongWaitMs));
  Sleep(100);
  const auto ev = rec.events();
  EXPECT_EQ("connect", ev.front().what);
  EXPECT_EQ("release", ev.back().what);
  // The release from inside on_data ends the client without an on_disconnect. The release still
  // comes on the loop thread that delivered connect.
  EXPECT_EQ(0u, rec.count("disconnect"));
  EXPECT_EQ(ev.front().thread, ev.back().thread);
}

TEST_F(TcpClientTest, DisconnectDuringAnAttemptReportsTheCancelledAttemptThenTheEnd) {
  // A listener that never accepts, its queue filled: a further connection attempt stays
  // under way.
  RawListener listener(1);
  std::vector<SOCKET> fillers;
  // Eight non-blocking connects fill the backlog of 1, so the client's own attempt is left
  // waiting.
  for (int i = 0; i < 8; ++i) fillers.push_back(raw_connect_async(listener.port()));
  Sleep(200);
  ASSERT_EQ(0, client->connect(kLoopback, listener.port()));
  Sleep(500);
  // If a connect event already came, the attempt was not held up. The test fails after closing the
  // fillers, since nothing it checks would be meaningful.
  if (rec.count("connect") != 0) {
    for (SOCKET s : fillers) close_socket(s);
    GTEST_FAIL() << "the attempt did not stay under way: " << rec.sequence();
  }
  ASSERT_EQ(0, client->disconnect());
  ASSERT_TRUE(rec.wait_count("disconnect", 1, kLongWaitMs));
  const auto ev = rec.events();
  ASSERT_EQ(2u, ev.size()) << rec.sequence();
  EXPECT_EQ("connect", ev[0].what);
  // The cancelled attempt is reported as connect(UV_ECANCELED) before disconnect(0), both on the
  // loop thread.
  EXPECT_EQ(UV_ECANCELED, ev[0].value);
  EXPECT_EQ("disconnect", ev[1].what);
  EXPECT_EQ(0, ev[1].value);
  EXPECT_EQ(ev[0].thread, ev[1].thread);
  for (SOCKET s : fillers) close_socket(s);
}

TEST_F(TcpClientTest, SendRingTakesWholeFramesUpTo10240BytesAndKeepsThemUntilConnected) {
  // The 10240-byte ring and the pending counts show each frame takes its body plus 20 bytes. 10220
  // is therefore the largest body, and 10221 is refused with -3.
  const std::string largest(10220, 'L');
  EXPECT_EQ(-3, client->async_write(std::string(10221, 'x').data(), 10221, 1, 1));
  int pending = -7;
  ASSERT_EQ(0, client->get_opt(JZ::network::opt_send_pending, &pending, 4));
  // A refused frame leaves nothing queued.
  EXPECT_EQ(0, pending);
  ASSERT_EQ(0, client->async_write(largest.data(), 10220, 3, 4));
  ASSERT_EQ(0, client->get_opt(JZ::network::opt_send_pending, &pending, 4));
  EXPECT_EQ(10240, pending);
  // With the ring full at 10240, even an empty frame's 20 bytes do not fit.
  EXPECT_EQ(-3, client->async_write(nullptr, 0, 1, 1));
  int capacity = 0;
  ASSERT_EQ(0, client->get_opt(JZ::network::opt_get_send_buffer, &capacity, 4));
  EXPECT_EQ(10240, capacity);
  int untouched = 55;
  // An option length other than 4 is refused with -1, and the value is left unwritten.
  EXPECT_EQ(-1, client->get_opt(JZ::network::opt_send_pending, &untouched, 8));
  EXPECT_EQ(55, untouched);
  EXPECT_EQ(-1, client->set_opt(JZ::network::opt_nodelay, &untouched, 8));
  int nodelay = 256;
  // With length 4, a nodelay value of 256 is accepted.
  EXPECT_EQ(0, client->set_opt(JZ::network::opt_nodelay, &nodelay, 4));

  // The frame queued before connect goes out once connected.
  start_server();
  ASSERT_EQ(0, client->connect(kLoopback, port));
  ASSERT_TRUE(srec.wait_count("data", 1, kLongWaitMs));
  const Event got = srec.named("data")[0];
  EXPECT_EQ(3, got.value);
  EXPECT_EQ(4, got.seq);
  EXPECT_EQ(largest, got.body);

  client->disconnect();
  // After disconnect, writes are refused with -1.
  EXPECT_EQ(-1, client->async_write("x", 1, 1, 1));
}

TEST_F(TcpClientTest, SecondFrameOf6000BytesDoesNotFitBesideTheFirst) {
  const std::string body(6000, 's');
  // Two 6020-byte frames need 12040 bytes, more than the 10240-byte ring, so the second is
  // refused.
  EXPECT_EQ(0, client->async_write(body.data(), 6000, 1, 1));
  EXPECT_EQ(-3, client->async_write(body.data(), 6000, 1, 2));
  const std::string small(15, 'q');
  iconnect* other = JZ::network::create_tcp_client();
  ASSERT_EQ(0, other->async_write(small.data(), 15, 1, 1));
  int pending = 0;
  ASSERT_EQ(0, other->get_opt(JZ::network::opt_send_pending, &pending, 4));
  // A 15-byte body occupies 15 + 20 = 35 bytes in a fresh client's ring.
  EXPECT_EQ(35, pending);
  other->release();
}

TEST_F(TcpClientTest, SecondConnectIsRefusedAndChangesNothing) {
  start_server();
  ASSERT_EQ(0, client->connect(kLoopback, port));
  EXPECT_EQ(-1, client->connect(kLoopback, port));
  ASSERT_TRUE(rec.wait_count("connect", 1, kLongWaitMs));
  Sleep(500);
  EXPECT_EQ(1u, srec.count("accept"));
  EXPECT_EQ("connect(0)", rec.sequence());
}

TEST_F(TcpClientTest, HostThatDoesNotResolveGivesMinusTwoWithoutThreadOrSinkCall) {
  // A 64-character label: the resolver refuses the name without sending any query.
  const std::string unresolvable = std::string(64, 'a') + ".invalid";
  EXPECT_EQ(-2, client->connect(unresolvable.c_str(), 80));
  Sleep(200);
  // connect returned -2 and no sink call came, not even a failed connect.
  EXPECT_EQ("", rec.sequence());
  release_client();
  EXPECT_EQ("release", rec.sequence());
  EXPECT_EQ(GetCurrentThreadId(), rec.events()[0].thread);
}

struct CapturedLine {
  unsigned short level;
  std::string module, file, function, module_file;
  std::wstring text;
};

void capture_line(void* user, const JZ::log::LogRecord& r) {
  // Copies each record into owned strings, with null fields turned into empty ones. user is the
  // vector passed to SetLogCapture.
  static_cast<std::vector<CapturedLine>*>(user)->push_back(
      CapturedLine{r.level, r.module ? r.module : "", r.file ? r.file : "",
                   r.function ? r.function : "", r.moduleFile ? r.moduleFile : "",
                   r.text ? r.text : L""});
}

TEST_F(TcpClientTest, LogLinesNameTheLibraryTheSourceAndTheMethod) {
  std::vector<CapturedLine> lines;
  // 0xFFFF as the maximum level lets every line through. Capture is switched off right after the
  // call, so only lines from the connect are checked.
  JZ::log::SetMaxLogLevel(0xFFFF);
  JZ::log::SetLogCapture(capture_line, &lines);
  const std::string unresolvable = std::string(64, 'b') + ".invalid";
  EXPECT_EQ(-2, client->connect(unresolvable.c_str(), 81));
  JZ::log::SetLogCapture(nullptr, nullptr);
  const std::wstring wide_host(unresolvable.begin(), unresolvable.end());
  bool saw_connect = false, saw_error = false;
  for (const CapturedLine& l : lines) {
    EXPECT_EQ(1, l.level);
    EXPECT_EQ("Main", l.module);
    EXPECT_EQ("tcp_client", l.file);
    EXPECT_EQ("vqnetwork.dll", l.module_file);
    // The connect line carries the host as wide text, so the host is widened byte by byte to
    // compare.
    if (l.text == L"@@ ipv4 connect. ip:" + wide_host + L", port:81") {
      saw_connect = true;
      EXPECT_EQ("JZ::network::TCPClient::Connect", l.function);
    }
    if (l.text == L"uv_ip4_addr, error:EINVAL:invalid argument") saw_error = true;
  }
  EXPECT_TRUE(saw_connect);
  EXPECT_TRUE(saw_error);
}

TEST_F(TcpClientTest, FrameErrorsEndTheStreamWithTheirReasonAndReconnect) {
  struct Case {
    const char* name;
    std::string bytes;
    int reason;
  };
  // This takes a valid frame and rewrites bytes of its length field, giving the header-length
  // failure named in the first case.
  std::string little_endian = frame(1, 1, "abc");
  little_endian[0] = 20;
  little_endian[3] = 0;
  std::string oversized = frame(1, 1, "");
  oversized[16] = 0;
  oversized[17] = 0;
  oversized[18] = 0x27;  // body_len 10221
  oversized[19] = 0xED;
  const Case cases[] = {
      {"header length not 20", little_endian, -102},
      {"frame over 10240 bytes", oversized, -101},
  };
  // Each case uses its own client and raw listener, so the sequence of one case holds only its own
  // events.
  for (const Case& c : cases) {
    Recorder r;
    RecordingSink s(r);
    iconnect* cl = JZ::network::create_tcp_client();
    cl->set_sink(&s);
    RawListener listener;
    ASSERT_EQ(0, cl->connect(kLoopback, listener.port())) << c.name;
    SOCKET first = listener.accept(kLongWaitMs);
    ASSERT_NE(INVALID_SOCKET, first) << c.name;
    ASSERT_TRUE(r.wait_count("connect", 1, kLongWaitMs)) << c.name;
    // The valid "ok" frame comes first, so a "data" event shows parsing worked right up to the bad
    // frame. The bad frame must end the stream with the case's reason, and a reconnect follows.
    ASSERT_TRUE(send_all(first, frame(2, 2, "ok") + c.bytes)) << c.name;
    ASSERT_TRUE(r.wait_count("disconnect", 1, kLongWaitMs)) << c.name;
    SOCKET second = listener.accept(kLongWaitMs);
    EXPECT_NE(INVALID_SOCKET, second) << c.name;
    ASSERT_TRUE(r.wait_count("connect", 2, kLongWaitMs)) << c.name;
    EXPECT_EQ("connect(0) data disconnect(" + std::to_string(c.reason) + ") connect(0)",
              r.sequence())
        << c.name;
    cl->release();
    EXPECT_TRUE(r.wait_count("release", 1, kLongWaitMs)) << c.name;
    close_socket(first);
    close_socket(second);
  }
}

TEST_F(TcpClientTest, BurstOfLargeFramesArrivesWhole) {
  RawListener listener;
  ASSERT_EQ(0, client->connect(kLoopback, listener.port()));
  SOCKET s = listener.accept(kLongWaitMs);
  ASSERT_NE(INVALID_SOCKET, s);
  std::string burst;
  // 300 frames of 5000 bytes go in one send, and the client must cut them back into whole frames.
  // Each frame's letter follows i % 26, so order and content are both checked.
  for (int i = 0; i < 300; ++i) burst += frame(1, i, std::string(5000, static_cast<char>('a' + i % 26)));
  ASSERT_TRUE(send_all(s, burst));
  ASSERT_TRUE(rec.wait_count("data", 300, 10000));
  EXPECT_EQ(0u, rec.count("disconnect"));
  const auto data = rec.named("data");
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(i, data[i].seq);
    EXPECT_EQ(std::string(5000, static_cast<char>('a' + i % 26)), data[i].body);
  }
  close_socket(s);
}

}  // namespace
