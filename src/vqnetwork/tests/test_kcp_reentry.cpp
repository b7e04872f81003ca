// An accepted KCP connection ended by its own sink from inside each of the calls the loop makes
// to it: the call in progress must finish on intact state, and nothing follows on_disconnect.
#include <gtest/gtest.h>

#include <memory>

#include "kcp_acceptor.h"
#include "kcp_connect.h"
#include "kcp_test_util.h"

namespace {

using namespace JZ::network;
using namespace kcptest;

std::string pattern_body(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

// Calls disconnect on its own connection from inside the chosen sink call, once.
class ends_itself : public RecordingSink, public acceptor_sink {
 public:
  enum trigger { in_backlog_report, in_rtt_report, in_data };

  explicit ends_itself(trigger t, std::string expected_body = {})
      : trigger_(t), expected_(std::move(expected_body)) {}

  void on_accept(iconnect* conn) override {
    if (conn_) {
      // Later connections (the client's next datagrams start a fresh one, and the witness
      // peer's) only show that the loop went on.
      conn->set_sink(&others);
      return;
    }
    conn_ = conn;
    conn->set_sink(this);
  }
  void on_close() override {}
  void on_release() override {}

  void on_report(int type, void* data, int len) override {
    if (disconnected()) ++calls_after_disconnect;
    RecordingSink::on_report(type, data, len);
    if ((type == report_send_backlog && trigger_ == in_backlog_report) ||
        (type == report_rtt && trigger_ == in_rtt_report))
      end_once();
  }
  void on_data(int kind, int seq, const char* body, int body_len) override {
    if (disconnected()) ++calls_after_disconnect;
    RecordingSink::on_data(kind, seq, body, body_len);
    if (trigger_ != in_data || body_len != static_cast<int>(expected_.size())) return;
    end_once();
    // The body stays the sink's to read for the whole call, even after the disconnect. Fresh
    // blocks of about its size take any memory given back meanwhile.
    std::vector<std::string> churn;
    for (int i = 0; i < 64; ++i) churn.emplace_back(static_cast<size_t>(body_len + 20 + i), 'Z');
    body_intact_after_disconnect =
        std::string(body, body + body_len) == expected_ ? 1 : 0;
  }

  std::atomic<int> disconnect_result{99};
  std::atomic<int> calls_after_disconnect{0};
  std::atomic<int> body_intact_after_disconnect{-1};
  std::atomic<iconnect*> conn_{nullptr};
  RecordingSink others;

 private:
  void end_once() {
    if (disconnect_result != 99) return;
    disconnect_result = conn_.load()->disconnect();
  }
  trigger trigger_;
  std::string expected_;
};

struct ReentryCase {
  const char* name;
  ends_itself::trigger trigger;
};

class AcceptedConnectionEndedFromItsSink : public ::testing::TestWithParam<ReentryCase> {};

TEST_P(AcceptedConnectionEndedFromItsSink, FinishesTheCallSafelyAndFallsSilent) {
  const std::string body = pattern_body(3000);
  ends_itself sink(GetParam().trigger, body);
  kcp_acceptor acceptor(&sink);
  ASSERT_EQ(acceptor.start(0), 0);
  RecordingSink client_sink;
  std::unique_ptr<iconnect> client(create_kcp_client(80));
  client->set_sink(&client_sink);
  ASSERT_EQ(client->connect("127.0.0.1", acceptor.local_port()), 0);
  // The first frame makes the acceptor's connection; in the on_data case it is the one to end in.
  if (GetParam().trigger == ends_itself::in_data)
    ASSERT_EQ(client->async_write(body.data(), static_cast<unsigned>(body.size()), 1, 0), 0);
  else
    ASSERT_EQ(client->async_write("hi", 2, 1, 0), 0);
  ASSERT_TRUE(eventually([&] { return sink.conn_.load() != nullptr; }));

  // Traffic both ways until the sink has ended the connection: the accepted side's sends give
  // backlog reports, their acknowledgements round-trip samples, the client's frames on_data.
  for (int i = 1; i < 400 && !sink.disconnected(); ++i) {
    if (GetParam().trigger == ends_itself::in_data)
      client->async_write(body.data(), static_cast<unsigned>(body.size()), 1, i);
    else
      sink.conn_.load()->async_write("ping", 4, 1, i);
    eventually([&] { return sink.disconnected(); }, 20);
  }
  // on_disconnect comes from inside disconnect(); its result is stored once that returns.
  ASSERT_TRUE(eventually([&] { return sink.disconnected(); }));
  ASSERT_TRUE(eventually([&] { return sink.disconnect_result.load() != 99; }));
  EXPECT_EQ(sink.disconnect_result.load(), 0);
  EXPECT_EQ(sink.disconnects(), std::vector<int>{0});
  if (GetParam().trigger == ends_itself::in_data) {
    ASSERT_TRUE(eventually([&] { return sink.body_intact_after_disconnect.load() != -1; }));
    EXPECT_EQ(sink.body_intact_after_disconnect.load(), 1);
  }

  // More traffic towards the ended connection reaches no sink call.
  for (int i = 0; i < 20; ++i) client->async_write("late", 4, 1, 1000 + i);
  EXPECT_EQ(sink.conn_.load()->async_write("late", 4, 1, 1), -1);
  // A second peer's frame after them shows the loop has moved past the late traffic.
  raw_peer other(81, acceptor.local_port());
  ASSERT_EQ(other.start(), 0);
  other.send_message(host_frame(1, 1, "other"));
  ASSERT_TRUE(eventually([&] {
    for (const Frame& f : sink.others.frames())
      if (f.body == "other") return true;
    return false;
  }));
  client->disconnect();
  acceptor.Close();
  EXPECT_EQ(sink.calls_after_disconnect.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, AcceptedConnectionEndedFromItsSink,
    ::testing::Values(ReentryCase{"BacklogReportBeforeASend", ends_itself::in_backlog_report},
                      ReentryCase{"RoundTripReportInsideTheCore", ends_itself::in_rtt_report},
                      ReentryCase{"OnData", ends_itself::in_data}),
    [](const ::testing::TestParamInfo<ReentryCase>& info) { return std::string(info.param.name); });

}  // namespace
