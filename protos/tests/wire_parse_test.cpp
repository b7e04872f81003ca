// parseBody: a reply or push that does not parse is reported and never reads as a valid one.
#include <climits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "room.ext.pb.h"
#include "user_status.ext.pb.h"
#include "wire_parse.h"
#include "wire_test_util.h"

using wiretest::unhex;

namespace {

int parseHex(google::protobuf::MessageLite& m, const char* text) {
  const std::string bytes = unhex(text);
  return wire::parseBody(m, bytes.data(), bytes.size());
}

TEST(WireParseBody, ValidLoginReplyGivesTheAccount) {
  pb::LoginRes res;
  EXPECT_EQ(parseHex(res, "08 F2 C0 01"), wire::WIRE_PARSE_OK);
  EXPECT_EQ(res.account_id(), 12345);
}

TEST(WireParseBody, EmptyBodyIsAllDefaults) {
  pb::LoginRes res;
  res.set_account_id(3);
  EXPECT_EQ(wire::parseBody(res, nullptr, 0), wire::WIRE_PARSE_OK);
  EXPECT_EQ(res.account_id(), 0);
}

struct BadBody {
  const char* name;
  const char* bytes;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const BadBody& c, std::ostream* os) { *os << c.name; }

class WireParseBodyBad : public ::testing::TestWithParam<BadBody> {};

// The generated parser keeps the account read before the fault; parseBody reports the fault and
// leaves nothing behind that could pass for a login.
TEST_P(WireParseBodyBad, CorruptLoginReplyIsAFailureWithNothingKept) {
  pb::LoginRes res;
  EXPECT_EQ(parseHex(res, GetParam().bytes), wire::WIRE_PARSE_EBADBODY);
  EXPECT_EQ(res.account_id(), 0);
  EXPECT_EQ(res.ByteSizeLong(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Corrupt, WireParseBodyBad,
    ::testing::Values(BadBody{"Truncated", "08 F2 C0"},
                      BadBody{"AccountThenTruncatedField", "08 0A 10"},
                      BadBody{"AccountThenLengthBeyondEnd", "08 0A 12 09 61"},
                      BadBody{"OverlongVarint", "08 FF FF FF FF FF FF FF FF FF FF 01"},
                      BadBody{"AccountThenInvalidGroupEnd", "08 0A 0C"}),
    [](const auto& info) { return std::string(info.param.name); });

// What parseBody exists for: the generated parser keeps the account it read before the fault.
TEST(WireParseBody, GeneratedParserAloneKeepsWhatItReadBeforeTheFault) {
  pb::LoginRes res;
  EXPECT_FALSE(res.ParseFromString(unhex("08 0A 10")));
  EXPECT_EQ(res.account_id(), 5);
}

TEST(WireParseBody, PushWithInvalidTextIsAFailure) {
  pb::BroadcastRelogin relogin;
  EXPECT_EQ(parseHex(relogin, "10 50 0A 01 FF"), wire::WIRE_PARSE_EBADBODY);
  EXPECT_EQ(relogin.device_type(), pb::DT_UNKNOWN);
  EXPECT_TRUE(relogin.deviceid().empty());
}

TEST(WireParseBody, ChairReplyCutInsideAChairIsAFailure) {
  pb::EnterRoomRes res;
  EXPECT_EQ(parseHex(res, "10 02 62 06 08 02 1A 02 08"), wire::WIRE_PARSE_EBADBODY);
  EXPECT_EQ(res.room_id(), 0);
  EXPECT_EQ(res.chairs_size(), 0);
}

TEST(WireParseBody, MissingDataAndOversizeLengthAreRefusedUnread) {
  pb::LoginRes res;
  EXPECT_EQ(wire::parseBody(res, nullptr, 4), wire::WIRE_PARSE_EINVAL);
  const char byte = 0x08;
  EXPECT_EQ(wire::parseBody(res, &byte, static_cast<size_t>(INT_MAX) + 1),
            wire::WIRE_PARSE_ETOOBIG);
}

}  // namespace
