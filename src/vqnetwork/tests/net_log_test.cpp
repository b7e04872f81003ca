// The library's log routine and the libuv error text.
#include "net_log.h"
#include "uv_error.h"

#include "vqcommon/log.h"

#include <gtest/gtest.h>
#include <uv.h>

#include <string>
#include <vector>

namespace JZ {
namespace network {
namespace {

// Copy of one log record; null C strings become empty strings so the copy outlives the capture
// call.
struct Captured {
  unsigned short level;
  std::string module, file, function, module_file;
  std::wstring text;
  unsigned short line;
};

class NetLog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The maximum level is raised so every level reaches the capture. TearDown restores the same
    // value, so a test that lowers it does not affect later tests.
    JZ::log::SetMaxLogLevel(0xFFFF);
    // this is passed as the user pointer that capture casts back to reach lines.
    JZ::log::SetLogCapture(&NetLog::capture, this);
  }
  void TearDown() override {
    JZ::log::SetLogCapture(nullptr, nullptr);
    JZ::log::SetMaxLogLevel(0xFFFF);
  }
  static void capture(void* user, const JZ::log::LogRecord& r) {
    static_cast<NetLog*>(user)->lines.push_back(
        Captured{r.level, r.module ? r.module : "", r.file ? r.file : "",
                 r.function ? r.function : "", r.moduleFile ? r.moduleFile : "",
                 r.text ? r.text : L"", r.line});
  }
  std::vector<Captured> lines;
};

TEST_F(NetLog, TraceLevelMakesNoCallAtAll) {
  // The trace level and the raw level 41 must both leave no record at all, not even an empty one.
  log("JZ::network::TCPClient::run", "tcp_client", 10, log_trace, "dropped %d", 1);
  log("f", "tcp_client", 10, 41, "dropped too");
  EXPECT_TRUE(lines.empty());
}

TEST_F(NetLog, EachKeptLevelMakesOneCallAtCommonLevelOneUnderMain) {
  // All three kept levels are expected to arrive as common level 1 under module "Main", with file,
  // line and function passed through unchanged.
  for (int level : {log_error, log_peer, log_info}) {
    lines.clear();
    log("JZ::network::TCPClient::Connect", "tcp_client", 77, level, "@@ ipv4 connect. ip:%s, port:%d",
        "127.0.0.1", 9000);
    ASSERT_EQ(1u, lines.size()) << level;
    EXPECT_EQ(1, lines[0].level);
    EXPECT_EQ("Main", lines[0].module);
    EXPECT_EQ("tcp_client", lines[0].file);
    EXPECT_EQ(77, lines[0].line);
    EXPECT_EQ("JZ::network::TCPClient::Connect", lines[0].function);
    // The printf-style arguments are expected to be formatted before the text is widened.
    EXPECT_EQ(L"@@ ipv4 connect. ip:127.0.0.1, port:9000", lines[0].text);
  }
}

TEST_F(NetLog, LongMessageIsCutTo1023Characters) {
  // 2000 characters in, exactly 1023 out.
  const std::string long_text(2000, 'x');
  log("f", "packet_sync", 1, log_info, "%s", long_text.c_str());
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(std::wstring(1023, L'x'), lines[0].text);
}

TEST_F(NetLog, DisabledCommonLevelStillEndsTheLineWithEmptyText) {
  // Common level 0 still produces a record: its text is empty but its file name is kept.
  JZ::log::SetMaxLogLevel(0);
  log("f", "net_timer", 3, log_info, "Timer sec:%d", 100);
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(L"", lines[0].text);
  EXPECT_EQ("net_timer", lines[0].file);
}

TEST(UvErrorText, NamesAndMessagesJoinedByAColon) {
  struct Case {
    int code;
    const char* expected;
  } cases[] = {
      {0, ""},
      {UV_EOF, "EOF:end of file"},
      {UV_ECONNREFUSED, "ECONNREFUSED:connection refused"},
      {UV_ECONNRESET, "ECONNRESET:connection reset by peer"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, uv_error_text(c.code)) << c.code;
}

TEST(UvErrorText, UnknownCodeNamesItsNumber) {
  const std::string text = uv_error_text(-12345);
  // find returning 0 means the text starts with that prefix; whatever follows the colon is not
  // checked.
  EXPECT_EQ(0u, text.find("unknown system errcode -12345:")) << text;
}

}  // namespace
}  // namespace network
}  // namespace JZ
