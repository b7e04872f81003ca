// How the generated classes read what arrives: text checks, malformed input, values the enums do
// not name, repeated keys and fields.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <google/protobuf/stubs/logging.h>

#include "common.ext.pb.h"
#include "mars.ext.pb.h"
#include "room.ext.pb.h"
#include "rpcMessage.ext.pb.h"
#include "user.ext.pb.h"
#include "user_status.ext.pb.h"
#include "wire_test_util.h"

using google::protobuf::Message;
using wiretest::unhex;

namespace {

// One parse case: a factory for a fresh message of the target type, the input as hex text for
// unhex, and whether ParseFromString must succeed.
struct ParseCase {
  const char* name;
  std::function<std::unique_ptr<Message>()> make;
  const char* bytes;
  bool parses;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

// Each call of the returned factory yields a new default T, so cases never share a message.
template <typename T>
std::function<std::unique_ptr<Message>()> type() {
  return [] { return std::unique_ptr<Message>(new T); };
}

class WireParse : public ::testing::TestWithParam<ParseCase> {};

// Invalid UTF-8 in a string field and malformed wire data must both make the parse fail; a bytes
// field takes any byte.
TEST_P(WireParse, AcceptsOnlyCompleteValidEncodings) {
  auto m = GetParam().make();
  EXPECT_EQ(m->ParseFromString(unhex(GetParam().bytes)), GetParam().parses);
}

INSTANTIATE_TEST_SUITE_P(
    Schema, WireParse,
    ::testing::Values(
        // Text fields must hold UTF-8; the same byte in a bytes field is fine.
        ParseCase{"EnvelopeObjInvalidUtf8", type<pb::RPCInput>(), "0A 01 FF", false},
        ParseCase{"EnvelopeOptKeyInvalidUtf8", type<pb::RPCInput>(), "22 05 0A 01 FF 12 00",
                  false},
        ParseCase{"EnvelopeOptValueInvalidUtf8", type<pb::RPCOutput>(), "1A 05 0A 00 12 01 FF",
                  false},
        ParseCase{"LoginDeviceIdInvalidUtf8", type<pb::LoginReq>(), "1A 01 FF", false},
        ParseCase{"ReloginDeviceIdInvalidUtf8", type<pb::BroadcastRelogin>(), "0A 01 C3",
                  false},
        ParseCase{"ChatContentInvalidUtf8FailsEmbeddingPush", type<pb::BroadcastChat>(),
                  "12 03 0A 01 FF", false},
        ParseCase{"VotePlayerNameInvalidUtf8FailsVote", type<pb::Vote>(), "4A 03 12 01 FF",
                  false},
        ParseCase{"EnvelopeReqAnyBytes", type<pb::RPCInput>(), "1A 01 FF", true},
        ParseCase{"EnvelopeRspAnyBytes", type<pb::RPCOutput>(), "12 01 FF", true},
        ParseCase{"PushBodyAnyBytes", type<pb::ServerPush>(), "12 01 FF", true},
        ParseCase{"MailDataAnyBytes", type<pb::MailMsg>(), "22 01 FF", true},
        ParseCase{"ChineseText", type<pb::EnterRoomRes>(), "1A 03 E6 88 BF", true},
        // Malformed encodings.
        ParseCase{"TagWithoutValue", type<pb::LoginRes>(), "08", false},
        ParseCase{"LengthBeyondEnd", type<pb::RPCOutput>(), "12 05 61", false},
        ParseCase{"VarintTooLong", type<pb::LoginRes>(), "08 FF FF FF FF FF FF FF FF FF FF 01",
                  false},
        ParseCase{"FieldNumberZero", type<pb::EnterRoomRes>(), "00 01", false},
        ParseCase{"TruncatedNestedChair", type<pb::EnterRoomRes>(), "62 04 08 02", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Collects what the runtime logs while it lives; the previous handler comes back afterwards.
class LogCapture {
 public:
  // The previous handler is saved before the shared line store is cleared, so lines from an
  // earlier capture never count.
  LogCapture() { previous_ = google::protobuf::SetLogHandler(&LogCapture::handle); lines().clear(); }
  ~LogCapture() { google::protobuf::SetLogHandler(previous_); }
  // A function-local static, because handle is a plain function pointer with no object to write
  // into.
  static std::vector<std::string>& lines() {
    static std::vector<std::string> l;
    return l;
  }

 private:
  // Level, file and line are dropped; only the text is kept for matching.
  static void handle(google::protobuf::LogLevel, const char*, int, const std::string& message) {
    lines().push_back(message);
  }
  google::protobuf::LogHandler* previous_;
};

// Substring search over every captured line, so the field name may sit anywhere inside a log
// message.
bool logged(const std::string& fieldName) {
  for (const std::string& l : LogCapture::lines())
    if (l.find(fieldName) != std::string::npos) return true;
  return false;
}

TEST(WireBehaviour, InvalidTextOnReadIsLoggedUnderTheFieldsFullName) {
  struct Case {
    std::unique_ptr<Message> msg;
    const char* bytes;
    const char* field;
  };
  Case cases[] = {
      {std::make_unique<pb::RPCInput>(), "0A 01 FF", "pb.RPCInput.obj"},
      {std::make_unique<pb::RPCInput>(), "22 05 0A 01 FF 12 00", "pb.RPCInput.OptEntry.key"},
      {std::make_unique<pb::LoginReq>(), "1A 01 FF", "pb.LoginReq.deviceId"},
  };
  // A fresh capture per case: its constructor clears the lines, so a match can only come from this
  // parse.
  for (Case& c : cases) {
    LogCapture capture;
    EXPECT_FALSE(c.msg->ParseFromString(unhex(c.bytes)));
    EXPECT_TRUE(logged(c.field)) << c.field;
  }
}

TEST(WireBehaviour, InvalidTextIsLoggedOnWriteAndWrittenAllTheSame) {
  LogCapture capture;
  pb::ChatReq chat;
  // A lone 0xFF byte is not valid UTF-8.
  chat.set_content("\xff");
  // Serialising still succeeds and writes the byte unchanged: tag 0A for field 1 as
  // length-delimited, length 1, then FF.
  EXPECT_EQ(wiretest::hex(chat.SerializeAsString()), "0A 01 FF");
  EXPECT_TRUE(logged("pb.ChatReq.content"));
}

TEST(WireBehaviour, UndeclaredEnumNumbersAreKept) {
  pb::ChairStatusReq chair;
  // Tag 18 is field 3 as a varint; 7 is a number the enum does not declare, yet the value survives
  // the parse.
  ASSERT_TRUE(chair.ParseFromString(unhex("18 07")));
  EXPECT_EQ(chair.status(), 7);

  pb::UserInfoReq user;
  ASSERT_TRUE(user.ParseFromString(unhex("18 09")));
  EXPECT_EQ(user.sex(), 9);
  // Writing gives back the same two bytes, so the undeclared value round-trips.
  EXPECT_EQ(wiretest::hex(user.SerializeAsString()), "18 09");

  pb::RPCOutput out;
  ASSERT_TRUE(out.ParseFromString(unhex("08 E7 07")));  // 999: no service declares it
  EXPECT_EQ(out.ret(), 999);
}

TEST(WireBehaviour, RepeatedMapKeyKeepsTheLastValue) {
  pb::RPCInput in;
  // Two map entries with the same key "a" (61), values "1" (31) then "2" (32); the second replaces
  // the first.
  ASSERT_TRUE(in.ParseFromString(unhex("22 06 0A 01 61 12 01 31 22 06 0A 01 61 12 01 32")));
  ASSERT_EQ(in.opt().size(), 1u);
  EXPECT_EQ(in.opt().at("a"), "2");
}

TEST(WireBehaviour, MapEntryWritesEmptyKeyAndValue) {
  pb::ServerPush push;
  (*push.mutable_opt())[""] = "";
  // Empty key and value are still written: an entry of length 4 holding key tag 0A with length 0
  // and value tag 12 with length 0.
  EXPECT_EQ(wiretest::hex(push.SerializeAsString()), "1A 04 0A 00 12 00");
}

TEST(WireBehaviour, ScalarReadTwiceKeepsLastAndMessageReadTwiceMerges) {
  pb::EnterRoomRes res;
  // Field 2 arrives as 02 then 04, zigzag 1 then 2, and the later wins; field 6 arrives twice,
  // first with an id, then with a name, and the two halves merge.
  ASSERT_TRUE(res.ParseFromString(unhex("10 02 10 04 32 02 08 02 32 03 12 01 61")));
  EXPECT_EQ(res.room_id(), 2);
  EXPECT_EQ(res.master().id(), 1);
  EXPECT_EQ(res.master().name(), "a");
}

TEST(WireBehaviour, ChairWithoutPlayerReadsAsAbsentPlayerWithIdZero) {
  pb::Chair chair;
  ASSERT_TRUE(chair.ParseFromString(unhex("08 02")));
  EXPECT_FALSE(chair.has_player());
  // An absent sub-message reads as its default instance, so id is 0 even though has_player is
  // false.
  EXPECT_EQ(chair.player().id(), 0);
  // An empty but present sub-message (tag 1A, length 0) does set has_player.
  ASSERT_TRUE(chair.ParseFromString(unhex("1A 00")));
  EXPECT_TRUE(chair.has_player());
}

TEST(WireBehaviour, ParsingClearsWhatTheMessageHeldBefore) {
  pb::LoginRes res;
  res.set_account_id(77);
  // An empty input is a valid empty message; parsing replaces the earlier content instead of
  // merging into it.
  ASSERT_TRUE(res.ParseFromString(std::string()));
  EXPECT_EQ(res.account_id(), 0);
}

}  // namespace
