// Values survive serialisation and parsing: the client's own messages field by field, and every
// message of the six files filled through reflection.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/util/message_differencer.h>

#include "common.ext.pb.h"
#include "mars.ext.pb.h"
#include "room.ext.pb.h"
#include "rpcMessage.ext.pb.h"
#include "user.ext.pb.h"
#include "user_status.ext.pb.h"

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::MessageFactory;
using google::protobuf::Reflection;
using google::protobuf::util::MessageDifferencer;

namespace {

// Serialises, then parses into a fresh default T, so only values that made the trip show up in the
// result. Failures are recorded without stopping, so the caller's field checks still run and show
// what was lost.
template <typename T>
T roundTrip(const T& in) {
  std::string bytes;
  EXPECT_TRUE(in.SerializeToString(&bytes));
  T out;
  EXPECT_TRUE(out.ParseFromString(bytes));
  return out;
}

TEST(WireRoundTrip, RequestEnvelopeKeepsObjectMethodBodyAndOptions) {
  pb::RPCInput in;
  in.set_obj("lanling.room.RoomExtObj");
  in.set_func("EnterRoom");
  // The explicit length of 3 keeps the zero byte and 0xFF. A plain C string would end at the \x00
  // and send only one byte.
  in.set_req(std::string("\x08\x00\xff", 3));
  (*in.mutable_opt())["appid"] = "1";
  (*in.mutable_opt())["device-type"] = "DT_WINDOWS_ASSISTANT";
  (*in.mutable_opt())["roomid"] = "-5";
  (*in.mutable_opt())[""] = "";
  pb::RPCInput out = roundTrip(in);
  EXPECT_EQ(out.obj(), "lanling.room.RoomExtObj");
  EXPECT_EQ(out.func(), "EnterRoom");
  EXPECT_EQ(out.req(), std::string("\x08\x00\xff", 3));
  ASSERT_EQ(out.opt().size(), 4u);
  EXPECT_EQ(out.opt().at("appid"), "1");
  EXPECT_EQ(out.opt().at("device-type"), "DT_WINDOWS_ASSISTANT");
  EXPECT_EQ(out.opt().at("roomid"), "-5");
  EXPECT_EQ(out.opt().count(""), 1u);
}

TEST(WireRoundTrip, ReplyEnvelopeKeepsEveryField) {
  pb::RPCOutput in;
  // The enum constant is stored as a plain number and read back as 34022, so ret carries RoomErr
  // codes unchanged.
  in.set_ret(pb::ErrCodeNotOnChair);
  in.set_rsp("\x10\x02");
  (*in.mutable_opt())["k"] = "v";
  in.set_desc("not on chair");
  in.set_obj("lanling.room.RoomExtObj");
  in.set_func("PcaStartPush");
  pb::RPCOutput out = roundTrip(in);
  EXPECT_EQ(out.ret(), 34022);
  EXPECT_EQ(out.rsp(), "\x10\x02");
  EXPECT_EQ(out.opt().at("k"), "v");
  EXPECT_EQ(out.desc(), "not on chair");
  EXPECT_EQ(out.obj(), "lanling.room.RoomExtObj");
  EXPECT_EQ(out.func(), "PcaStartPush");
}

TEST(WireRoundTrip, PushFrameCarriesIdBodyAndOptions) {
  pb::BroadcastRelogin relogin;
  // The device id travels as text, so a 20-digit value larger than any signed 64-bit number is
  // kept exactly.
  relogin.set_deviceid("18446744073709551615");
  relogin.set_device_type(pb::DT_WINDOWS_ASSISTANT);
  pb::ServerPush in;
  in.set_cmdid(pb::UC_UserStatusRelogin);
  // The body is a serialised message nested as bytes inside the push frame. It is parsed again on
  // its own after the frame's round trip.
  in.set_body(relogin.SerializeAsString());
  (*in.mutable_opt())["x"] = "y";
  pb::ServerPush out = roundTrip(in);
  EXPECT_EQ(out.cmdid(), 501001);
  EXPECT_EQ(out.opt().at("x"), "y");
  pb::BroadcastRelogin body;
  ASSERT_TRUE(body.ParseFromString(out.body()));
  EXPECT_EQ(body.deviceid(), "18446744073709551615");
  EXPECT_EQ(body.device_type(), pb::DT_WINDOWS_ASSISTANT);
}

TEST(WireRoundTrip, LoginRequestAndReplyKeepTheirFields) {
  pb::LoginReq req;
  req.set_key("k3y");
  req.set_devicetype(pb::DT_WINDOWS_ASSISTANT);
  req.set_deviceid("12345678901234567890");
  pb::LoginReq reqOut = roundTrip(req);
  EXPECT_EQ(reqOut.key(), "k3y");
  EXPECT_EQ(reqOut.devicetype(), pb::DT_WINDOWS_ASSISTANT);
  EXPECT_EQ(reqOut.deviceid(), "12345678901234567890");

  // The extremes and a negative value show that account_id keeps the full signed 64-bit range
  // after encoding.
  for (int64_t account : {int64_t{1}, int64_t{-7}, INT64_MAX, INT64_MIN}) {
    pb::LoginRes res;
    res.set_account_id(account);
    EXPECT_EQ(roundTrip(res).account_id(), account);
  }
  pb::BroadcastTakeLeave leave;
  leave.set_account_id(-2);
  EXPECT_EQ(roundTrip(leave).account_id(), -2);
}

TEST(WireRoundTrip, UserServiceMessagesKeepTheirFields) {
  pb::PlayerRes in;
  in.mutable_player()->set_id(-3);
  in.mutable_player()->set_nickname("nick");
  in.mutable_player()->set_wealthlevel(32);
  in.mutable_player()->set_wealth(9);
  in.set_account_flags(4);
  in.add_effect()->set_str("glow");
  pb::PlayerRes out = roundTrip(in);
  EXPECT_EQ(out.player().id(), -3);
  EXPECT_EQ(out.player().nickname(), "nick");
  EXPECT_EQ(out.player().wealthlevel(), 32);
  EXPECT_EQ(out.player().wealth(), 9);
  EXPECT_EQ(out.account_flags(), 4);
  ASSERT_EQ(out.effect_size(), 1);
  EXPECT_EQ(out.effect(0).str(), "glow");
}

TEST(WireRoundTrip, RoomEntryReplyKeepsRoomChairsAndOperator) {
  pb::EnterRoomRes in;
  in.set_room_id(123456);
  in.set_name("room");
  in.set_viewer_num(7);
  in.mutable_master()->set_id(99);
  in.set_pattern(pb::RP_MATE);
  in.set_admin_type(pb::RAT_BLACK);
  in.set_type(pb::RT_REWARD);
  in.mutable_agoda_key()->set_permission_key("perm");
  pb::Chair* chair = in.add_chairs();
  chair->set_id(2);
  chair->set_status(pb::CS_CLOSE);
  chair->mutable_player()->set_id(42);
  chair->mutable_player()->set_online_state(pb::OST_ONLINE);
  chair->mutable_player()->set_sex(pb::MAIL);
  chair->mutable_player()->add_effect()->set_id(3);
  // The trailing underscore is the generated accessor for a field named after the C++ keyword
  // operator.
  chair->set_operator_(-8);
  chair->set_gold_level(5);
  in.add_intimates()->set_player_id(11);
  pb::EnterRoomRes out = roundTrip(in);
  EXPECT_EQ(out.room_id(), 123456);
  EXPECT_EQ(out.name(), "room");
  EXPECT_EQ(out.viewer_num(), 7u);
  EXPECT_EQ(out.master().id(), 99);
  EXPECT_EQ(out.pattern(), pb::RP_MATE);
  EXPECT_EQ(out.admin_type(), pb::RAT_BLACK);
  EXPECT_EQ(out.type(), pb::RT_REWARD);
  EXPECT_EQ(out.agoda_key().permission_key(), "perm");
  ASSERT_EQ(out.chairs_size(), 1);
  const pb::Chair& c = out.chairs(0);
  EXPECT_EQ(c.id(), 2);
  EXPECT_EQ(c.status(), pb::CS_CLOSE);
  // The chair's player was created through mutable_player and has ids set, so it must come back
  // present, not just as default values.
  EXPECT_TRUE(c.has_player());
  EXPECT_EQ(c.player().id(), 42);
  EXPECT_EQ(c.player().online_state(), pb::OST_ONLINE);
  EXPECT_EQ(c.player().sex(), pb::MAIL);
  EXPECT_EQ(c.player().effect(0).id(), 3);
  EXPECT_EQ(c.operator_(), -8);
  EXPECT_EQ(c.gold_level(), 5);
  ASSERT_EQ(out.intimates_size(), 1);
  EXPECT_EQ(out.intimates(0).player_id(), 11);
}

// Reflection fill: every field of a message gets a value other than its default, different per
// field, so that a field read into the wrong place would show.
void fill(Message& m, int seed, int depth) {
  const Descriptor* d = m.GetDescriptor();
  const Reflection* r = m.GetReflection();
  for (int i = 0; i < d->field_count(); ++i) {
    const FieldDescriptor* f = d->field(i);
    // Gives every field its own value: seed 1 and field 3 make 103, and the same field one level
    // down (seed 2) makes 203.
    const int v = seed * 100 + f->number();
    const bool rep = f->is_repeated();
    switch (f->cpp_type()) {
      case FieldDescriptor::CPPTYPE_INT32:
        // A repeated field gets a negative and a positive element, so both signs and the element
        // order are compared.
        rep ? r->AddInt32(&m, f, -v) : r->SetInt32(&m, f, -v);
        if (rep) r->AddInt32(&m, f, v);
        break;
      case FieldDescriptor::CPPTYPE_INT64:
        // Multiplying by 1000000007 takes the value past 32 bits. With v = 101 it gives
        // -102000000707, so a field cut to 32 bits would show.
        rep ? r->AddInt64(&m, f, -int64_t{v} * 1000000007) : r->SetInt64(&m, f, -int64_t{v} * 1000000007);
        if (rep) r->AddInt64(&m, f, v);
        break;
      case FieldDescriptor::CPPTYPE_UINT32:
        rep ? r->AddUInt32(&m, f, v) : r->SetUInt32(&m, f, v);
        break;
      case FieldDescriptor::CPPTYPE_UINT64:
        // A shift of 40 puts the value above 2^32; 101 << 40 cannot fit in 32 bits.
        rep ? r->AddUInt64(&m, f, static_cast<uint64_t>(v) << 40) : r->SetUInt64(&m, f, static_cast<uint64_t>(v) << 40);
        break;
      case FieldDescriptor::CPPTYPE_BOOL:
        // true is the only value of a bool that differs from the default.
        rep ? r->AddBool(&m, f, true) : r->SetBool(&m, f, true);
        break;
      case FieldDescriptor::CPPTYPE_ENUM: {
        // The last declared value: non-zero in every enum, and negative for RoomAdminType.
        int n = f->enum_type()->value(f->enum_type()->value_count() - 1)->number();
        rep ? r->AddEnumValue(&m, f, n) : r->SetEnumValue(&m, f, n);
        break;
      }
      case FieldDescriptor::CPPTYPE_STRING: {
        // The name, a three-byte UTF-8 character and v make valid UTF-8, which proto3 string
        // fields require when parsed. Only bytes fields also get a NUL and 0xFF.
        std::string s = f->name() + "\xE6\x88\xBF" + std::to_string(v);
        if (f->type() == FieldDescriptor::TYPE_BYTES) s += std::string("\0\xff", 2);
        rep ? r->AddString(&m, f, s) : r->SetString(&m, f, s);
        // An empty second element shows that a default-valued element in a repeated field is kept,
        // not dropped.
        if (rep) r->AddString(&m, f, "");
        break;
      }
      case FieldDescriptor::CPPTYPE_MESSAGE:
        // At depth 3 message fields are left unset, which ends the recursion for types that
        // contain themselves.
        if (depth >= 3) break;
        if (rep) {
          fill(*r->AddMessage(&m, f), seed + 1, depth + 1);
          if (!f->is_map()) r->AddMessage(&m, f);  // an empty element travels too
        } else {
          fill(*r->MutableMessage(&m, f), seed + 1, depth + 1);
        }
        break;
      default:
        // Float and double fields are not filled, so a field of either type in the schema fails
        // the test here.
        ADD_FAILURE() << "unexpected field type in " << f->full_name();
    }
  }
}

// Collects the top-level messages of the six files. Nested types such as map entries are reached
// only through their parents' fields.
std::vector<const Descriptor*> allMessages() {
  std::vector<const Descriptor*> out;
  for (const char* name : {"rpcMessage.ext.proto", "mars.ext.proto", "common.ext.proto",
                           "user_status.ext.proto", "user.ext.proto", "room.ext.proto"}) {
    const auto* f = google::protobuf::DescriptorPool::generated_pool()->FindFileByName(name);
    EXPECT_NE(f, nullptr) << name;
    // A missing file has already been reported; it is skipped, and the total checked by the caller
    // then also fails.
    if (!f) continue;
    for (int i = 0; i < f->message_type_count(); ++i) out.push_back(f->message_type(i));
  }
  return out;
}

std::unique_ptr<Message> newMessage(const Descriptor* d) {
  const Message* proto = MessageFactory::generated_factory()->GetPrototype(d);
  // Returns null when the factory has no prototype; callers assert on the result.
  return std::unique_ptr<Message>(proto ? proto->New() : nullptr);
}

TEST(WireRoundTrip, EveryMessageOfTheSchemaKeepsEveryField) {
  const auto messages = allMessages();
  // The per-file counts of top-level messages: 2 + 2 + 17 + 10 + 47 + 123 = 201.
  EXPECT_EQ(messages.size(), 2u + 2u + 17u + 10u + 47u + 123u);
  for (const Descriptor* d : messages) {
    auto in = newMessage(d);
    ASSERT_NE(in, nullptr) << d->full_name();
    fill(*in, 1, 0);
    std::string bytes;
    ASSERT_TRUE(in->SerializeToString(&bytes)) << d->full_name();
    // fill gives every top-level field a non-default value, so only a message with no fields may
    // serialise to nothing.
    EXPECT_EQ(bytes.empty(), d->field_count() == 0) << d->full_name();
    auto out = newMessage(d);
    ASSERT_TRUE(out->ParseFromString(bytes)) << d->full_name();
    // Equals compares field by field, so a value parsed into the wrong field, or lost, shows here.
    EXPECT_TRUE(MessageDifferencer::Equals(*in, *out)) << d->full_name();
    // No unknown fields means every written field was matched to a declared field of the same
    // message when parsed.
    EXPECT_TRUE(out->GetReflection()->GetUnknownFields(*out).empty()) << d->full_name();
  }
}

// In proto3 a message holding only defaults writes nothing, and parsing empty input must give back
// the same all-default message.
TEST(WireRoundTrip, EveryMessageWithDefaultsIsZeroBytesAndZeroBytesAreDefaults) {
  for (const Descriptor* d : allMessages()) {
    auto m = newMessage(d);
    ASSERT_NE(m, nullptr) << d->full_name();
    EXPECT_EQ(m->ByteSizeLong(), 0u) << d->full_name();
    EXPECT_TRUE(m->SerializeAsString().empty()) << d->full_name();
    auto parsed = newMessage(d);
    ASSERT_TRUE(parsed->ParseFromString(std::string())) << d->full_name();
    EXPECT_TRUE(MessageDifferencer::Equals(*m, *parsed)) << d->full_name();
  }
}

}  // namespace
