// Exact wire bytes of the schema's messages: what the service expects to read and sends back.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/util/message_differencer.h>

#include "common.ext.pb.h"
#include "mars.ext.pb.h"
#include "room.ext.pb.h"
#include "rpcMessage.ext.pb.h"
#include "user.ext.pb.h"
#include "user_status.ext.pb.h"
#include "wire_test_util.h"

using google::protobuf::Message;
using google::protobuf::util::MessageDifferencer;
using wiretest::hex;
using wiretest::unhex;

namespace {

// One exact-bytes case: a builder that fills a fresh message, and the hex text its serialisation
// must equal and which must parse back into the same message.
struct ByteCase {
  const char* name;
  std::function<std::unique_ptr<Message>()> build;
  const char* bytes;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ByteCase& c, std::ostream* os) { *os << c.name; }

// Wraps a typed fill step into a factory returning the message through the base type; the fill is
// captured by value so each test can call the factory again.
template <typename T>
std::function<std::unique_ptr<Message>()> make(std::function<void(T&)> fill) {
  return [fill] {
    auto m = std::make_unique<T>();
    fill(*m);
    return std::unique_ptr<Message>(std::move(m));
  };
}

// Built once on first use, so both parameterised tests read the same cases.
const std::vector<ByteCase>& byteCases() {
  static const std::vector<ByteCase> cases = {
      // Envelope and push frame.
      {"ServerPushCmdId100151", make<pb::ServerPush>([](auto& m) { m.set_cmdid(100151); }),
       "08 B7 8E 06"},
      {"RPCOutputRet34010", make<pb::RPCOutput>([](auto& m) { m.set_ret(34010); }),
       "08 DA 89 02"},
      {"RPCOutputRetMaintain",
       make<pb::RPCOutput>([](auto& m) { m.set_ret(pb::ErrCodeMaintain); }), "08 9A 82 01"},
      // Login-status service.
      {"HeartbeatReqUserIdOnly", make<pb::HeartbeatReq>([](auto& m) { m.set_userid(1); }),
       "10 02"},
      {"LoginReqWindowsDevice",
       make<pb::LoginReq>([](auto& m) { m.set_devicetype(pb::DT_WINDOWS_ASSISTANT); }), "10 50"},
      {"LoginResNegativeAccountZigzag",
       make<pb::LoginRes>([](auto& m) { m.set_account_id(-1); }), "08 01"},
      {"LogoutResEmpty", make<pb::LogoutRes>([](auto&) {}), ""},
      {"DisconnectResEmpty", make<pb::DisconnectRes>([](auto&) {}), ""},
      // Common types.
      {"PlayerFlags2TwoByteTag", make<pb::Player>([](auto& m) { m.set_flags2(1); }),
       "F0 01 02"},
      {"PlayerWealthLevelTwoByteTag", make<pb::Player>([](auto& m) { m.set_wealthlevel(1); }),
       "80 02 02"},
      {"PlayerIdMinusOneSint64", make<pb::Player>([](auto& m) { m.set_id(-1); }), "08 01"},
      {"PlayerIdOneSint64", make<pb::Player>([](auto& m) { m.set_id(1); }), "08 02"},
      {"IndexEntryTwoByteTags", make<pb::IndexEntry>([](auto& m) {
         // The expected bytes put these four fields at numbers 16 to 19, where each tag takes two
         // bytes: field 16 as a varint is (16 << 3) = 128, written 80 01; the three numbers are
         // zigzag-doubled to 02.
         m.set_fans(1);
         m.set_room_id(1);
         m.set_highqualityonline(1);
         m.set_label_url("a");
       }),
       "80 01 02 88 01 02 90 01 02 9A 01 01 61"},
      {"IndexEntryIdMinusOneInt64", make<pb::IndexEntry>([](auto& m) { m.set_id(-1); }),
       "08 FF FF FF FF FF FF FF FF FF 01"},
      {"CertifTypeChat", make<pb::Certif>([](auto& m) { m.set_type(pb::CT_CHAT); }), "08 FF 01"},
      {"PlayerInfoEmptyPlayerPresent",
       make<pb::PlayerInfo>([](auto& m) { m.mutable_player(); }), "0A 00"},
      // User service.
      {"UserSettingChatShowCity",
       make<pb::UserSetting>([](auto& m) { m.set_chatshowcity(true); }), "60 01"},
      {"PlayerInfoListReqPacked", make<pb::PlayerInfoListReq>([](auto& m) {
         // Both ids go into one length-delimited block (tag 0A, length 2) rather than one tag per
         // value, as a packed repeated field does.
         m.add_ids(1);
         m.add_ids(2);
       }),
       "0A 02 01 02"},
      {"PlayerReqIdOne", make<pb::PlayerReq>([](auto& m) { m.set_id(1); }), "08 02"},
      {"PlayerReqIdMinusOne", make<pb::PlayerReq>([](auto& m) { m.set_id(-1); }), "08 01"},
      {"MailMsgIdMinusOneInt64", make<pb::MailMsg>([](auto& m) { m.set_id(-1); }),
       "08 FF FF FF FF FF FF FF FF FF 01"},
      {"PlayerResEmptyPlayerPresent", make<pb::PlayerRes>([](auto& m) { m.mutable_player(); }),
       "0A 00"},
      {"BindBankCardReqEmptyEntryKept", make<pb::BindBankCardReq>([](auto& m) {
         // The empty string is still written as its own element, tag 0A with length 0, so the list
         // keeps two entries.
         m.add_value("");
         m.add_value("a");
       }),
       "0A 00 0A 01 61"},
      // Room messages the desktop client exchanges.
      {"EnterRoomReqNoPassword", make<pb::EnterRoomReq>([](auto& m) {
         // room_id is zigzag-encoded: 123456 becomes 246912, written low seven bits first as 80 89
         // 0F, each byte but the last with its top bit set.
         m.set_room_id(123456);
         m.set_device_type(pb::DT_WINDOWS_ASSISTANT);
       }),
       "08 80 89 0F 18 50"},
      {"EnterRoomReqPasswordBetween", make<pb::EnterRoomReq>([](auto& m) {
         // The password lands between the two other fields because output follows field number,
         // not the order the setters run.
         m.set_room_id(123456);
         m.set_password("x");
         m.set_device_type(pb::DT_WINDOWS_ASSISTANT);
       }),
       "08 80 89 0F 12 01 78 18 50"},
      {"EnterRoomResNoFieldOne", make<pb::EnterRoomRes>([](auto& m) { m.set_room_id(1); }),
       "10 02"},
      {"EnterRoomResOneChair",
       make<pb::EnterRoomRes>([](auto& m) { m.add_chairs()->set_id(1); }), "62 02 08 02"},
      {"EnterRoomResFieldsByNumber", make<pb::EnterRoomRes>([](auto& m) {
         // Set out of order, the fields still come out sorted by number; the empty intimates entry
         // and agoda_key are written with length 0, and the last three strings need two-byte tags.
         m.add_chairs()->set_id(1);
         m.add_intimates();
         m.set_type(pb::RT_PERSONAL);
         m.mutable_agoda_key();
         m.set_reception("r");
         m.set_notice("n");
         m.set_label_url("l");
       }),
       "62 02 08 02 68 01 72 00 7A 00 82 01 01 72 8A 01 01 6E 92 01 01 6C"},
      {"BroadcastKickoutByNumber", make<pb::BroadcastKickout>([](auto& m) {
         // Each number here is zigzag-doubled: 1, 2 and 3 are written as 02, 04 and 06.
         m.set_room_id(1);
         m.set_manager_id(2);
         m.set_manager_name("m");
         m.set_player_id(3);
         m.set_player_name("p");
       }),
       "08 02 10 04 1A 01 6D 20 06 2A 01 70"},
      {"BroadcastPlayerLeave", make<pb::BroadcastPlayerLeave>([](auto& m) {
         // Ids 5 and 7 are zigzag-encoded to 0A and 0E, while viewer_num 3 stays 03 as a plain
         // varint.
         m.set_room_id(5);
         m.set_player_id(7);
         m.set_name("ab");
         m.set_viewer_num(3);
       }),
       "08 0A 10 0E 1A 02 61 62 20 03"},
      {"ScenePlayerTwoByteTags", make<pb::ScenePlayer>([](auto& m) {
         // Fields 16, 19 and 20 each take a two-byte tag; the empty effect entry is written as A2
         // 01 with length 0.
         m.set_chair_speak_onoff(true);
         m.set_sex(pb::FEMAIL);
         m.add_effect();
       }),
       "80 01 01 98 01 02 A2 01 00"},
      {"ScenePlayerAdminBlackSignExtended",
       make<pb::ScenePlayer>([](auto& m) { m.set_admin_type(pb::RAT_BLACK); }),
       "40 FB FF FF FF FF FF FF FF FF 01"},
      {"BroadcastChairSpeakOperatorInt64",
       make<pb::BroadcastChairSpeak>([](auto& m) { m.set_operator_id(-1); }),
       "20 FF FF FF FF FF FF FF FF FF 01"},
      {"PcaStartPushResFailed", make<pb::PcaStartPushRes>([](auto& m) {
         // result -1 zigzag-encodes to 01 and room_id 10 to 14 (20); the next case leaves result
         // at zero and it disappears from the output.
         m.set_result(-1);
         m.set_room_id(10);
       }),
       "08 01 10 14"},
      {"PcaStartPushResStarted", make<pb::PcaStartPushRes>([](auto& m) { m.set_room_id(10); }),
       "10 14"},
      {"ChairEmptyPlayerPresent", make<pb::Chair>([](auto& m) { m.mutable_player(); }),
       "1A 00"},
      {"ChairWithoutPlayer", make<pb::Chair>([](auto&) {}), ""},
      // Room settings, admins and members.
      {"SetRoomReqStartsAtThree", make<pb::SetRoomReq>([](auto& m) { m.set_name("ab"); }),
       "1A 02 61 62"},
      {"SetRoomAdminReqBlack",
       make<pb::SetRoomAdminReq>([](auto& m) { m.set_admin_type(pb::RAT_BLACK); }),
       "20 FB FF FF FF FF FF FF FF FF 01"},
      // Chairs and chair queue.
      {"ChairStatusReqClose", make<pb::ChairStatusReq>([](auto& m) {
         // Chair id 3 is zigzag-encoded to 06 at field 2; the status enum follows as a plain
         // varint at field 3.
         m.set_chair_id(3);
         m.set_status(pb::CS_CLOSE);
       }),
       "10 06 18 01"},
      {"ChairStatusReqChairZeroOpen", make<pb::ChairStatusReq>([](auto&) {}), ""},
      {"ChairStatusReqChairMinusOne",
       make<pb::ChairStatusReq>([](auto& m) { m.set_chair_id(-1); }), "10 01"},
      {"ChairSitReq", make<pb::ChairSitReq>([](auto& m) {
         // Target 5 and chair 2 become 0A and 04 at fields 2 and 3; nothing is written at field 1.
         m.set_target_id(5);
         m.set_chair_id(2);
       }),
       "10 0A 18 04"},
      {"ChairSitResEmptyAgodaKey", make<pb::ChairSitRes>([](auto& m) { m.mutable_agoda_key(); }),
       "12 00"},
      {"ChairLeaveResEmptyAgodaKey",
       make<pb::ChairLeaveRes>([](auto& m) { m.mutable_agoda_key(); }), "12 00"},
      {"ChairQueueResFieldFourteen",
       make<pb::ChairQueueRes>([](auto& m) { m.add_queue()->set_id(1); }), "72 02 08 02"},
      {"BroadcastChairQueueOptNoFieldTwo", make<pb::BroadcastChairQueueOpt>([](auto& m) {
         // type stays a plain 01 at field 1, and the queue entry goes to field 3 with nothing at
         // field 2.
         m.set_type(1);
         m.add_queue()->set_id(1);
       }),
       "08 01 1A 02 08 02"},
      {"ChairSpeakReqBanFalse", make<pb::ChairSpeakReq>([](auto& m) { m.set_target_id(1); }),
       "10 02"},
      {"ChairSpeakReqBanTrue", make<pb::ChairSpeakReq>([](auto& m) {
         // A false bool is not written at all, so this case differs from the previous one only by
         // the trailing 18 01.
         m.set_target_id(1);
         m.set_chair_ban_speak(true);
       }),
       "10 02 18 01"},
      {"BroadcastChairSpeakOnOff", make<pb::BroadcastChairSpeakOnOff>([](auto& m) {
         // Target id 1 is zigzag-doubled to 02; the true bool is written as 01.
         m.set_target_id(1);
         m.set_chair_speak_onoff(true);
       }),
       "08 02 10 01"},
      {"BroadcastChairMove", make<pb::BroadcastChairMove>([](auto& m) {
         // Player 7 and chairs 1 and 4 come out zigzag-doubled as 0E, 02 and 08.
         m.set_player_id(7);
         m.set_from_chair_id(1);
         m.set_to_chair_id(4);
       }),
       "08 0E 10 02 18 08"},
      {"BroadcastChairAdminOptNegativeInt32",
       make<pb::BroadcastChairAdminOpt>([](auto& m) { m.set_opt_type(-1); }),
       "28 FF FF FF FF FF FF FF FF FF 01"},
      // Flowers, chat, dice and friends.
      {"PresentFlowerReqPackedZigzag", make<pb::PresentFlowerReq>([](auto& m) {
         // Packed zigzag values: 1, -1 and 2 become 02, 01 and 04 inside one block of length 3.
         m.add_target_ids(1);
         m.add_target_ids(-1);
         m.add_target_ids(2);
       }),
       "0A 03 02 01 04"},
      {"BroadcastChatByNumber", make<pb::BroadcastChat>([](auto& m) {
         // The nested chat is its own length-prefixed block: tag 12, length 4, then its content
         // tag 0A, length 2 and "hi"; at_time 2 is zigzag-doubled to 04.
         m.set_player_id(1);
         m.mutable_chat()->set_content("hi");
         m.set_at_time(2);
       }),
       "08 02 12 04 0A 02 68 69 18 04"},
      {"BroadcastChatNewUser", make<pb::BroadcastChat>([](auto& m) { m.set_is_new_user(true); }),
       "58 01"},
      {"BroadcastChatEffect",
       make<pb::BroadcastChat>([](auto& m) { m.add_effect()->set_id(1); }), "52 02 08 01"},
      {"BroadcastPresentFlowerWealthUint32",
       make<pb::BroadcastPresentFlower>([](auto& m) { m.set_wealth_level(1); }), "20 01"},
      {"BroadcastChatWealthInt32",
       make<pb::BroadcastChat>([](auto& m) { m.set_wealth_level(1); }), "28 01"},
      {"BroadcastMakeFriendWealthSint32",
       make<pb::BroadcastMakeFriend>([](auto& m) { m.set_wealth_level(1); }), "20 02"},
      {"BroadcastIntimateSitChairInt64",
       make<pb::BroadcastIntimateSitChair>([](auto& m) { m.set_player_id(-1); }),
       "08 FF FF FF FF FF FF FF FF FF 01"},
      {"BroadcastPlayDiceInt32", make<pb::BroadcastPlayDice>([](auto& m) { m.set_point(-1); }),
       "10 FF FF FF FF FF FF FF FF FF 01"},
      {"GetBroadcastListReqSint32",
       make<pb::GetBroadcastListReq>([](auto& m) { m.set_pos(-1); }), "08 01"},
      {"FlowerInfoResEmptyInfo", make<pb::FlowerInfoRes>([](auto& m) { m.mutable_info(); }),
       "0A 00"},
      {"FlowerInfoResInfo", make<pb::FlowerInfoRes>([](auto& m) {
         // Both setters fill the same nested info, written as one block of length 4; id is zigzag
         // (02) while currcount is plain (03).
         m.mutable_info()->set_id(1);
         m.mutable_info()->set_currcount(3);
       }),
       "0A 04 08 02 18 03"},
      {"GetBroadcastListRes", make<pb::GetBroadcastListRes>([](auto& m) {
         // The list entry is nested at field 1; status 1 and time 2 are zigzag-doubled to 02 and
         // 04 at fields 2 and 3.
         m.add_list()->set_player_id(1);
         m.set_status(1);
         m.set_time(2);
       }),
       "0A 02 08 02 10 02 18 04"},
      {"BroadcastIntimateChairList", make<pb::BroadcastIntimateChairList>([](auto& m) {
         // The entry's player id 5 and type 1 are written unchanged, so both use plain varints.
         auto* c = m.add_intimates();
         c->set_player_id(5);
         c->set_type(1);
       }),
       "0A 04 08 05 10 01"},
      {"UserSpeakReq", make<pb::UserSpeakReq>([](auto& m) { m.set_content("ok"); }),
       "0A 02 6F 6B"},
      // Mate choice, dragon ball and votes.
      {"MateRoomMatchWorldBroadcast",
       make<pb::MateRoomMatch>([](auto& m) { m.set_is_world_broadcast(true); }), "B8 01 01"},
      {"MateRoomMatchSecondPlayerTags", make<pb::MateRoomMatch>([](auto& m) {
         // Fields 20, 21 and 22 each take a two-byte tag; player2_id 1 stays 01 as a plain varint.
         m.set_player2_id(1);
         m.set_player2_name("a");
         m.set_player2_icon("b");
       }),
       "A0 01 01 AA 01 01 61 B2 01 01 62"},
      {"VoteReqFieldTwo", make<pb::VoteReq>([](auto& m) { m.set_target_id(1); }), "10 01"},
      {"BroadcastPublishVoteFieldNine",
       make<pb::BroadcastPublishVote>([](auto& m) { m.add_vote(); }), "4A 00"},
      {"VoteListFieldNine", make<pb::Vote>([](auto& m) { m.add_vote(); }), "4A 00"},
      {"DragonBallResPacked", make<pb::DragonBallRes>([](auto& m) {
         // The same packed zigzag scheme as the flower targets, but at field 2 (tag 12).
         m.add_dragonball(1);
         m.add_dragonball(-1);
         m.add_dragonball(2);
       }),
       "12 03 02 01 04"},
      {"MateChoicePairsZeroEntry",
       make<pb::BroadcastMateChoiceResult>([](auto& m) { (*m.mutable_pairs())[0] = 0; }),
       "0A 04 08 00 10 00"},
      {"MateChoicePairsEmpty", make<pb::BroadcastMateChoiceResult>([](auto&) {}), ""},
      {"StartVoteReqNegativeIdPacked",
       make<pb::StartVoteReq>([](auto& m) { m.add_ids(-1); }),
       "1A 0A FF FF FF FF FF FF FF FF FF 01"},
  };
  return cases;
}

class WireBytes : public ::testing::TestWithParam<ByteCase> {};

// Compares hex text so a failure prints both byte strings readably; the size check ties
// ByteSizeLong to the bytes actually written.
TEST_P(WireBytes, SerialisesToTheExpectedBytes) {
  auto msg = GetParam().build();
  std::string out;
  ASSERT_TRUE(msg->SerializeToString(&out));
  EXPECT_EQ(hex(out), hex(unhex(GetParam().bytes)));
  EXPECT_EQ(msg->ByteSizeLong(), out.size());
}

TEST_P(WireBytes, ParsesTheBytesBackToTheSameMessage) {
  auto expected = GetParam().build();
  // New() gives an empty message of the same concrete type, so the base-class parse fills the
  // right class.
  std::unique_ptr<Message> parsed(expected->New());
  ASSERT_TRUE(parsed->ParseFromString(unhex(GetParam().bytes)));
  EXPECT_TRUE(MessageDifferencer::Equals(*expected, *parsed))
      << "expected " << expected->ShortDebugString() << "\nparsed " << parsed->ShortDebugString();
  // No unknown fields: every byte in the case maps to a field the generated class declares.
  EXPECT_TRUE(parsed->GetReflection()->GetUnknownFields(*parsed).empty());
}

INSTANTIATE_TEST_SUITE_P(Schema, WireBytes, ::testing::ValuesIn(byteCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Bytes a peer may send in another encoding than ours: they read the same, and we write our form.
struct ReencodeCase {
  // The prototype is filled with nothing, so the message holds only what parsing in puts there; in
  // is the peer's form, out is what we write back.
  const char* name;
  std::function<std::unique_ptr<Message>()> prototype;
  const char* in;
  const char* out;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ReencodeCase& c, std::ostream* os) { *os << c.name; }

// Unpacked repeated input is written back packed, and unknown fields read in are written after the
// declared ones, which is why field 1 moves to the end in several outputs.
const std::vector<ReencodeCase>& reencodeCases() {
  static const std::vector<ReencodeCase> cases = {
      {"PlayerInfoListReqUnpackedIn", make<pb::PlayerInfoListReq>([](auto&) {}), "08 01 08 02",
       "0A 02 01 02"},
      {"PresentFlowerReqUnpackedIn", make<pb::PresentFlowerReq>([](auto&) {}),
       "08 02 08 01 08 04", "0A 03 02 01 04"},
      {"DragonBallResUnpackedIn", make<pb::DragonBallRes>([](auto&) {}), "10 02 10 01 10 04",
       "12 03 02 01 04"},
      {"ChairStatusUndeclaredValueKept", make<pb::ChairStatusReq>([](auto&) {}), "18 07",
       "18 07"},
      {"HeartbeatResFieldOneKeptAfterDeclared", make<pb::HeartbeatRes>([](auto&) {}),
       "08 05 10 07", "10 07 08 05"},
      {"SetRoomReqFieldOneKeptAfterDeclared", make<pb::SetRoomReq>([](auto&) {}),
       "08 01 1A 02 61 62", "1A 02 61 62 08 01"},
      {"ChairSitReqFieldOneKept", make<pb::ChairSitReq>([](auto&) {}), "08 01 10 0A",
       "10 0A 08 01"},
      {"VoteReqFieldOneKept", make<pb::VoteReq>([](auto&) {}), "08 01 10 01", "10 01 08 01"},
      {"ScenePlayerFieldTwelveKept", make<pb::ScenePlayer>([](auto&) {}), "60 01", "60 01"},
      {"PlayerUnknownSevenAfterThirtyTwo", make<pb::Player>([](auto&) {}), "38 01 80 02 02",
       "80 02 02 38 01"},
      {"EmptyMessageKeepsFields", make<pb::LeaveRoomRes>([](auto&) {}), "08 01 12 01 61",
       "08 01 12 01 61"},
      {"ChatReqOptionsAnyBytes", make<pb::ChatReq>([](auto&) {}), "12 01 FF", "12 01 FF"},
  };
  return cases;
}

class WireReencode : public ::testing::TestWithParam<ReencodeCase> {};

TEST_P(WireReencode, ReadsPeerEncodingAndWritesOurs) {
  auto msg = GetParam().prototype();
  // Parse into the empty prototype, then write it back and compare byte for byte.
  ASSERT_TRUE(msg->ParseFromString(unhex(GetParam().in)));
  std::string out;
  ASSERT_TRUE(msg->SerializeToString(&out));
  EXPECT_EQ(hex(out), hex(unhex(GetParam().out)));
}

INSTANTIATE_TEST_SUITE_P(Schema, WireReencode, ::testing::ValuesIn(reencodeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Map entries have no fixed output order unless deterministic serialisation is asked for, which
// sorts them by key.
TEST(WireBytesMap, DeterministicPairsAreWrittenInKeyOrder) {
  pb::BroadcastMateChoiceResult m;
  (*m.mutable_pairs())[5] = 0;
  (*m.mutable_pairs())[-1] = 0;
  (*m.mutable_pairs())[3] = 0;
  std::string out;
  {
    // The inner scope destroys the streams, flushing all buffered bytes into out before it is
    // compared.
    google::protobuf::io::StringOutputStream sos(&out);
    google::protobuf::io::CodedOutputStream cos(&sos);
    cos.SetSerializationDeterministic(true);
    ASSERT_TRUE(m.SerializeToCodedStream(&cos));
  }
  // Key -1 sorts first; as a plain varint it takes ten bytes, making that entry 1 + 10 + 2 = 13
  // (0D) bytes long.
  EXPECT_EQ(hex(out), hex(unhex("0A 0D 08 FF FF FF FF FF FF FF FF FF 01 10 00"
                                "0A 04 08 03 10 00"
                                "0A 04 08 05 10 00")));
}

}  // namespace
