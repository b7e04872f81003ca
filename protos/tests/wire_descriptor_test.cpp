// The registered descriptors: the files, services, methods, enums and push bodies as the service
// knows them.
#include <set>
#include <ostream>
#include <string>
#include <vector>

// The client includes the Windows headers before the generated ones: their macros must not
// clash with the schema's names (UNKNOWN, DT_*, CS_CLOSE, SUCCESS, ...).
#include <winsock2.h>
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include "common.ext.pb.h"
#include "mars.ext.pb.h"
#include "room.ext.pb.h"
#include "rpcMessage.ext.pb.h"
#include "user.ext.pb.h"
#include "user_status.ext.pb.h"

using google::protobuf::DescriptorPool;
using google::protobuf::EnumDescriptor;
using google::protobuf::FileDescriptor;
using google::protobuf::FileDescriptorProto;
using google::protobuf::ServiceDescriptor;

namespace {

// Returns the pool that holds the descriptor of every generated file linked into the test, so each
// lookup below sees exactly what the included headers registered.
const DescriptorPool* pool() { return DescriptorPool::generated_pool(); }

// Looks a file up by its proto path. A missing file records a non-fatal failure naming the file
// and returns null, so a caller that goes on to use the result has to check it first.
const FileDescriptor* file(const std::string& name) {
  const FileDescriptor* f = pool()->FindFileByName(name);
  EXPECT_NE(f, nullptr) << name;
  return f;
}

// One case of the size test: the proto path and the byte length its FileDescriptorProto must
// serialise to.
struct FileSize {
  const char* name;
  size_t bytes;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const FileSize& c, std::ostream* os) { *os << c.name; }

class WireDescriptorFile : public ::testing::TestWithParam<FileSize> {};

// The service builds its descriptors from the same schema: a size that differs means a name,
// number, type or option that differs.
TEST_P(WireDescriptorFile, SerialisedDescriptorHasTheServiceSize) {
  // file() has already reported a missing name; the ASSERT only stops the case before CopyTo would
  // run on null.
  const FileDescriptor* f = file(GetParam().name);
  ASSERT_NE(f, nullptr);
  FileDescriptorProto proto;
  // CopyTo rebuilds the whole file as a proto: names, numbers, types, options and imports.
  // ByteSizeLong then folds all of it into one number. Equal sizes do not prove an identical
  // schema: renaming a value to another name of the same length keeps the size.
  f->CopyTo(&proto);
  EXPECT_EQ(proto.ByteSizeLong(), GetParam().bytes);
  EXPECT_EQ(proto.package(), "pb");
  EXPECT_EQ(proto.syntax(), "proto3");
}

// The lambda below names each case by the path up to its first dot, so "rpcMessage.ext.proto"
// becomes the case rpcMessage and "user_status.ext.proto" becomes user_status.
INSTANTIATE_TEST_SUITE_P(Schema, WireDescriptorFile,
                         ::testing::Values(FileSize{"rpcMessage.ext.proto", 339},
                                           FileSize{"mars.ext.proto", 331},
                                           FileSize{"common.ext.proto", 5407},
                                           FileSize{"user_status.ext.proto", 1060},
                                           FileSize{"user.ext.proto", 4676},
                                           FileSize{"room.ext.proto", 12242}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           return n.substr(0, n.find('.'));
                         });

// The three service files must import common.ext.proto and nothing else, and carry the PB3 prefix.
// rpcMessage and mars import nothing and carry PROTO.
TEST(WireDescriptor, FilesImportOnlyCommonAndCarryTheirPrefix) {
  for (const char* name : {"user_status.ext.proto", "user.ext.proto", "room.ext.proto"}) {
    const FileDescriptor* f = file(name);
    ASSERT_NE(f, nullptr);
    // Requiring exactly one import also fails if a second import is added, and it stops the case
    // before dependency(0) is read on a file that has no imports.
    ASSERT_EQ(f->dependency_count(), 1) << name;
    EXPECT_EQ(f->dependency(0)->name(), "common.ext.proto");
    EXPECT_EQ(f->options().objc_class_prefix(), "PB3") << name;
  }
  for (const char* name : {"rpcMessage.ext.proto", "mars.ext.proto"}) {
    const FileDescriptor* f = file(name);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->dependency_count(), 0) << name;
    EXPECT_EQ(f->options().objc_class_prefix(), "PROTO") << name;
  }
  // common.ext.proto is the root the service files import; it must stay free of imports itself.
  EXPECT_EQ(file("common.ext.proto")->dependency_count(), 0);
}

TEST(WireDescriptor, FilesHoldTheirNumberOfTypesAndFields) {
  struct Count {
    const char* name;
    int messages, enums, values, fields;
  };
  // Fields counted over top-level messages; map entries are nested and not counted.
  for (const Count& c : {Count{"common.ext.proto", 17, 17, 150, 98},
                         Count{"user_status.ext.proto", 10, 2, 10, 16},
                         Count{"user.ext.proto", 47, 3, 42, 89},
                         Count{"room.ext.proto", 123, 3, 72, 272},
                         Count{"rpcMessage.ext.proto", 2, 0, 0, 10},
                         Count{"mars.ext.proto", 2, 1, 7, 4}}) {
    const FileDescriptor* f = file(c.name);
    ASSERT_NE(f, nullptr);
    // message_type_count and enum_type_count count only top-level declarations, so nested types
    // neither add to nor take from these numbers.
    EXPECT_EQ(f->message_type_count(), c.messages) << c.name;
    EXPECT_EQ(f->enum_type_count(), c.enums) << c.name;
    int values = 0, fields = 0;
    // Values are summed over top-level enums only. For mars.ext.proto that is one enum holding 7
    // values.
    for (int i = 0; i < f->enum_type_count(); ++i) values += f->enum_type(i)->value_count();
    // field_count counts a message's own fields, with a map counted as one field. Fields of nested
    // types are left out.
    for (int i = 0; i < f->message_type_count(); ++i) fields += f->message_type(i)->field_count();
    EXPECT_EQ(values, c.values) << c.name;
    EXPECT_EQ(fields, c.fields) << c.name;
  }
}

TEST(WireDescriptor, LoginStatusServiceDeclaresItsFourMethods) {
  const ServiceDescriptor* s = pool()->FindServiceByName("pb.UserStatusExtObj");
  ASSERT_NE(s, nullptr);
  const std::vector<std::string> names = {"Login", "Logout", "NotifyDisConnect", "Heartbeat"};
  // The count is asserted before indexing, so method(i) never goes past method_count, and a
  // service with an extra method fails here as well.
  ASSERT_EQ(s->method_count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s->method(i)->name(), names[i]);
  // generated descriptor() returns the pool's single descriptor for that type, so pointer equality
  // means the method takes exactly that message.
  EXPECT_EQ(s->method(0)->input_type(), pb::LoginReq::descriptor());
  EXPECT_EQ(s->method(0)->output_type(), pb::LoginRes::descriptor());
  EXPECT_EQ(s->method(2)->input_type(), pb::DisconnectReq::descriptor());
}

TEST(WireDescriptor, UserServiceDeclaresItsNineteenMethodsInOrder) {
  const ServiceDescriptor* s = pool()->FindServiceByName("pb.UserExtObj");
  ASSERT_NE(s, nullptr);
  const std::vector<std::string> names = {
      "GetPhoneUsed",   "GetPlayer",       "GetPlayerInfoList", "GetLevel",
      "SetUserInfo",    "SetUserSetting",  "BindBankCard",      "WithdrawDiamand",
      "ChangePasswd",   "RoomWithdrawDiamand", "RoomChangeCoin", "SettingPasswd",
      "DiamondChangCoin", "SuperManager",  "GetOnOffList",      "SearchPlayers",
      "GetPlayerGains", "GetTatolGain",    "ReadMail"};
  ASSERT_EQ(s->method_count(), 19);
  // Order is checked by index, and the index is printed so a moved method is easy to find.
  for (int i = 0; i < 19; ++i) EXPECT_EQ(s->method(i)->name(), names[i]) << i;
  // These lookups go by name, not position, so they test the types even when the order check above
  // fails.
  EXPECT_EQ(s->FindMethodByName("GetPlayer")->input_type(), pb::PlayerReq::descriptor());
  EXPECT_EQ(s->FindMethodByName("GetPlayer")->output_type(), pb::PlayerRes::descriptor());
  EXPECT_EQ(s->FindMethodByName("SetUserSetting")->input_type(), pb::UserSetting::descriptor());
}

TEST(WireDescriptor, RoomServiceDeclaresItsFortyOneMethodsInOrder) {
  const ServiceDescriptor* s = pool()->FindServiceByName("pb.RoomExtObj");
  ASSERT_NE(s, nullptr);
  const std::vector<std::string> names = {
      "EnterRoom",       "LeaveRoom",        "SetRoom",          "SetReception",
      "SetRoomAdmin",    "GetRoomPassword",  "ForbidSpeak",      "KickoutRoom",
      "GetBlackList",    "GetAdminList",     "GetPlayerList",    "GetRoomRankList",
      "MyChairInfo",     "SetChairStatus",   "SetChairSpeak",    "SetChairSpeakOnOff",
      "SetAccompanyOnOff", "SitChair",       "MoveChair",        "LeaveChair",
      "GetChairQueue",   "OptChairQueue",    "JumpChairQueue",   "GetFlowerInfo",
      "PresentFlower",   "SendChat",         "PlayDice",         "UserSpeak",
      "GetBroadcastList", "StartMateChoice", "MateChoiceChair",  "MateChoiceResult",
      "DragonBall",      "GetVoteInfo",      "StartVote",        "Vote",
      "PublishVote",     "BroadFriendRoomId", "PcaStartPush",    "PcaStopPush",
      "PcaChangeUserAck"};
  ASSERT_EQ(s->method_count(), 41);
  for (int i = 0; i < 41; ++i) EXPECT_EQ(s->method(i)->name(), names[i]) << i;
  // Index 35 is "Vote" in the list above. Together with the name loop, this ties the method at
  // that position to VoteReq.
  EXPECT_EQ(s->method(35)->input_type(), pb::VoteReq::descriptor());
  // The three list methods share one request type and one reply type.
  for (const char* list : {"GetBlackList", "GetAdminList", "GetPlayerList"}) {
    EXPECT_EQ(s->FindMethodByName(list)->input_type(), pb::RoomPlayerListReq::descriptor());
    EXPECT_EQ(s->FindMethodByName(list)->output_type(), pb::PlayerListRes::descriptor());
  }
  EXPECT_EQ(s->FindMethodByName("SetChairSpeakOnOff")->input_type(),
            pb::ChairSpeakOnOffReq::descriptor());
  EXPECT_EQ(s->FindMethodByName("PcaStartPush")->output_type(),
            pb::PcaStartPushRes::descriptor());
}

TEST(WireDescriptor, EnumValuesKeepTheirDeclarationOrder) {
  const EnumDescriptor* room = pb::RoomErr_descriptor();
  // value(i) goes by declaration index, not by number. Index 15 is ErrCodeNotOnChair, which holds
  // 34022 (checked below), while index 16 holds 34016, so declaration order and numeric order
  // differ here.
  EXPECT_EQ(room->value(15)->name(), "ErrCodeNotOnChair");
  EXPECT_EQ(room->value(14)->name(), "ErrCodeChairAlready");
  EXPECT_EQ(room->value(16)->number(), 34016);

  const EnumDescriptor* op = pb::OperationType_descriptor();
  // The expected numbers are in declaration order: index 1 holds 5 (OP_SEND_SMS) and OP_AUTH = 1
  // only comes at index 3.
  const std::vector<int> opNumbers = {0, 5, 6, 1, 2, 254, 255};
  ASSERT_EQ(op->value_count(), 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(op->value(i)->number(), opNumbers[i]);

  const EnumDescriptor* pf = pb::PlayerFlags_descriptor();
  // Index 6 carries number 18, so the index of a PlayerFlags value does not give its number
  // either.
  EXPECT_EQ(pf->value(6)->name(), "PF_WEEKSTAR_0");
  EXPECT_EQ(pf->value(6)->number(), 18);
  const EnumDescriptor* admin = pb::RoomAdminType_descriptor();
  // Reads the last declared value. The reflection fill in the round-trip test uses each enum's
  // last value, so a value appended here changes what that test sends.
  EXPECT_EQ(admin->value(admin->value_count() - 1)->name(), "RAT_BLACK");

  // Player declares flags2, charmLevel and wealthLevel before wealth.
  const auto* player = pb::Player::descriptor();
  // field(i) is the declaration index. Player's field at index 10 is wealth because three fields
  // are declared before it, whatever their numbers.
  EXPECT_EQ(player->field(6)->name(), "flags2");
  EXPECT_EQ(player->field(10)->name(), "wealth");
  // EnterRoomRes declares intimates before type and agoda_key.
  const auto* enter = pb::EnterRoomRes::descriptor();
  EXPECT_EQ(enter->field(11)->name(), "intimates");
  EXPECT_EQ(enter->field(12)->name(), "type");
}

// FindValueByNumber returns null when no value has that number. Ten numbers, 33007 through 33016,
// plus 33028 and 33030, must stay unnamed.
TEST(WireDescriptor, UnnamedNumbersHaveNoEnumValue) {
  for (int n = 33007; n <= 33016; ++n)
    EXPECT_EQ(pb::UserCode_descriptor()->FindValueByNumber(n), nullptr) << n;
  EXPECT_EQ(pb::UserCode_descriptor()->FindValueByNumber(33028), nullptr);
  EXPECT_EQ(pb::UserCode_descriptor()->FindValueByNumber(33030), nullptr);
  // Pinning the total catches a value added at some other unchecked number.
  EXPECT_EQ(pb::UserCode_descriptor()->value_count(), 24);
  EXPECT_EQ(pb::UserCmdId_descriptor()->FindValueByNumber(500005), nullptr);
  EXPECT_EQ(pb::BanType_descriptor()->FindValueByNumber(7), nullptr);
}

// The numbers the client library acts on by value.
TEST(WireDescriptor, ClientNumbersHaveTheirServiceValues) {
  EXPECT_EQ(pb::DT_WINDOWS_ASSISTANT, 80);
  // DeviceType_Name maps the number back to its declared name, so this also checks that the value
  // 80 and the name belong together.
  EXPECT_EQ(pb::DeviceType_Name(pb::DT_WINDOWS_ASSISTANT), "DT_WINDOWS_ASSISTANT");

  // Login status results: 0 is success and the errors run 37001 to 37006 without gaps.
  EXPECT_EQ(pb::UserStatusSUCCESS, 0);
  EXPECT_EQ(pb::ErrUserStatusKeyExpired, 37001);
  EXPECT_EQ(pb::ErrUserStatusBanAccount, 37002);
  EXPECT_EQ(pb::ErrUserStatusBanIp, 37003);
  EXPECT_EQ(pb::ErrUserStatusRelogin, 37004);
  EXPECT_EQ(pb::ErrUserStatusTakeLeave, 37005);
  EXPECT_EQ(pb::ErrUserStatusBanDevice, 37006);
  // Push ids of the login status enum, which ServerPush.cmdid carries.
  EXPECT_EQ(pb::UC_UserStatusRelogin, 501001);
  EXPECT_EQ(pb::UC_UserStatusTakeLeave, 501002);

  // Room error codes, in the 34000 range. RPCOutput.ret holds these numbers.
  EXPECT_EQ(pb::ErrCodeKickout, 34005);
  EXPECT_EQ(pb::ErrCodeRoomClose, 34007);
  EXPECT_EQ(pb::ErrCodeNoInRoom, 34010);
  EXPECT_EQ(pb::ErrCodeBanSpeak, 34020);
  EXPECT_EQ(pb::ErrCodeNotOnChair, 34022);

  // Room push ids, in the 100000 range, as carried in ServerPush.cmdid.
  EXPECT_EQ(pb::RC_PlayerLeave, 100002);
  EXPECT_EQ(pb::RC_Kickout, 100042);
  EXPECT_EQ(pb::RC_CloseRoom, 100050);
  EXPECT_EQ(pb::RC_ChairSpeak, 100104);
  EXPECT_EQ(pb::RC_ChairSit, 100111);
  EXPECT_EQ(pb::RC_ChairLeaveData, 100113);
  EXPECT_EQ(pb::RC_PcaStartPush, 100151);

  // Gateway operation codes. Note that 5 (OP_SEND_SMS) is declared before 1 and 2.
  EXPECT_EQ(pb::OP_HEARTBEAT, 0);
  EXPECT_EQ(pb::OP_AUTH, 1);
  EXPECT_EQ(pb::OP_ROOM_CHANGE, 2);
  EXPECT_EQ(pb::OP_SEND_SMS, 5);
}

struct PushBody {
  const char* pushId;  // value name in its push id enum
  const char* body;    // message carried in ServerPush.body under that id
};

// Every push id tied to a body message, and the ids that carry none.
const std::vector<PushBody> kRoomPushBodies = {
    {"RC_PlayerEnter", "BroadcastPlayerEnter"},
    {"RC_PlayerLeave", "BroadcastPlayerLeave"},
    {"RC_RoomSet", "BroadcastRoomSet"},
    {"RC_ForbidSpeak", "BroadcastForbidSpeak"},
    {"RC_Kickout", "BroadcastKickout"},
    {"RC_CloseRoom", "BroadcastCloseRoom"},
    {"RC_ChairStatus", "BroadcastChairStatus"},
    {"RC_ChairSpeak", "BroadcastChairSpeak"},
    {"RC_ChairSpeakOnOff", "BroadcastChairSpeakOnOff"},
    {"RC_AccompanyOnOff", "BroadcastAccompanyOnOff"},
    {"RC_Chair", "BroadcastChair"},
    {"RC_ChairSit", "BroadcastChairSit"},
    {"RC_ChairMove", "BroadcastChairMove"},
    {"RC_ChairLeaveData", "BroadcastChairLeave"},
    {"RC_ChairQueueOpt", "BroadcastChairQueueOpt"},
    {"RC_ChairAdminOpt", "BroadcastChairAdminOpt"},
    {"RC_OnlineFlower", "BroadcastOnlineFlower"},
    {"RC_PresentFlower", "BroadcastPresentFlower"},
    {"RC_Chat", "BroadcastChat"},
    {"RC_PlayDice", "BroadcastPlayDice"},
    {"RC_MakeFriend", "BroadcastMakeFriend"},
    {"RC_IntimateSitChair", "BroadcastIntimateSitChair"},
    {"RC_StartMateChoice", "BroadcastStartMateChoice"},
    {"RC_MateChoiceNum", "BroadcastMateChoiceNum"},
    {"RC_MateChoiceResult", "BroadcastMateChoiceResult"},
    {"RC_MateNotMatch", "BroadcastMateNotMatch"},
    {"RC_MateChairGoldStream", "BroadMateChairGoldStream"},
    {"RC_BroadcastDragonBall", "BroadcastDragonBall"},
    {"RC_MateMatchMsg", "BroadcastMateMatchMsg"},
    {"RC_BroadcastStartVote", "BroadcastStartVote"},
    {"RC_BroadcastPublishVote", "BroadcastPublishVote"},
    {"RC_PcaChangeUser", "PcaChangeUser"},
    {"RC_PcaStartPush", "BroadcastPcaStartPush"},
};
// RoomCmdId values that carry no body message. Names are matched as exact strings, so
// "Rc_RoomReception" must keep its lowercase c to match the enum.
const std::set<std::string> kRoomPushesWithoutBody = {
    "RC_Zero",      "RC_RoomAdminSet",      "Rc_RoomReception", "RC_QueueJump",
    "RC_IntimateListChair", "RC_MateMatch", "RC_PcaStopPush"};

// Three checks together: each listed pair names an existing value and message; each enum value is
// in one of the two sets; and the sizes add up. With 33 tied ids and 7 without a body, RoomCmdId
// must hold exactly 40 values. A name in both sets, or a bodiless name the enum lacks, pushes the
// sum past value_count.
TEST(WireDescriptor, EveryRoomPushIdIsTiedToItsBodyOrToNone) {
  const EnumDescriptor* ids = pb::RoomCmdId_descriptor();
  std::set<std::string> tied;
  for (const PushBody& p : kRoomPushBodies) {
    EXPECT_NE(ids->FindValueByName(p.pushId), nullptr) << p.pushId;
    // FindMessageTypeByName needs the fully qualified name, hence the "pb." package prefix.
    EXPECT_NE(pool()->FindMessageTypeByName(std::string("pb.") + p.body), nullptr) << p.body;
    tied.insert(p.pushId);
  }
  for (int i = 0; i < ids->value_count(); ++i) {
    const std::string& name = ids->value(i)->name();
    // count is 0 or 1 for a std::set, so the sum is 0 only when the name is in neither set.
    EXPECT_NE(tied.count(name) + kRoomPushesWithoutBody.count(name), 0u) << name;
  }
  EXPECT_EQ(tied.size() + kRoomPushesWithoutBody.size(), static_cast<size_t>(ids->value_count()));
}

TEST(WireDescriptor, AccountPushIdsAreTiedToTheirBodies) {
  // Each pair carries its enum because the account push ids are spread over two enums,
  // UserStatusCmdId and UserCmdId.
  const std::vector<std::pair<const EnumDescriptor*, PushBody>> pushes = {
      {pb::UserStatusCmdId_descriptor(), {"UC_UserStatusRelogin", "BroadcastRelogin"}},
      {pb::UserStatusCmdId_descriptor(), {"UC_UserStatusTakeLeave", "BroadcastTakeLeave"}},
      {pb::UserCmdId_descriptor(), {"UC_UpdatePlayerName", "BroadcastUpdatePlayerName"}},
      {pb::UserCmdId_descriptor(), {"UC_CharmLevel", "BroadcastCharmLevel"}},
      {pb::UserCmdId_descriptor(), {"UC_WealthLevel", "BroadcastWealthLevel"}},
      {pb::UserCmdId_descriptor(), {"UC_UpdateIcon", "BraodUpdateIcon"}},
      {pb::UserCmdId_descriptor(), {"UC_UpdateOnOff", "BroadcastUpdateOnOff"}},
  };
  for (const auto& [ids, p] : pushes) {
    EXPECT_NE(ids->FindValueByName(p.pushId), nullptr) << p.pushId;
    EXPECT_NE(pool()->FindMessageTypeByName(std::string("pb.") + p.body), nullptr) << p.body;
  }
}

}  // namespace
