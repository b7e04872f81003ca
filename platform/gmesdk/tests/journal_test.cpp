/*
 * Checks the call journal written to GMESDK_JOURNAL. It must hold one line per call with a
 * strictly increasing seq, the arguments and the result. The authentication outcome is recorded
 * but the buffer itself never is. Commands read from a control file are journalled, and Poll
 * removes the file.
 */
#include <fstream>

#include "sdk_fixture.h"

namespace sdktest {
namespace {

using SdkJournal = SdkTest;

TEST_F(SdkJournal, OneNumberedLinePerCallWithArgumentsAndResult) {
  enterRoom("123");
  ctx->GetAudioCtrl()->SetMicVolume(80);
  ctx->ExitRoom();
  auto lines = journal();
  ASSERT_FALSE(lines.empty());
  // Each seq must be greater than the one before, not merely present.
  for (size_t i = 1; i < lines.size(); ++i)
    EXPECT_GT(lines[i]["seq"].get<long long>(), lines[i - 1]["seq"].get<long long>());

  auto enter = journalOps("EnterRoom");
  ASSERT_EQ(1u, enter.size());
  EXPECT_EQ("123", enter[0]["room"]);
  EXPECT_EQ(3, enter[0]["room_type"]);
  EXPECT_EQ("ok", enter[0]["auth"]);
  EXPECT_EQ(true, enter[0]["auth_mac_checked"]);
  auto vol = journalOps("SetMicVolume");
  ASSERT_EQ(1u, vol.size());
  EXPECT_EQ(80, vol[0]["volume"]);
  EXPECT_EQ(0, vol[0]["result"]);
  // The entry answer is the only Event line, with its data stored as a JSON object, so its result
  // can be indexed directly.
  auto events = journalOps("Event");
  ASSERT_EQ(1u, events.size());
  EXPECT_EQ(1, events[0]["type"]);
  EXPECT_EQ(0, events[0]["data"]["result"]);
}

TEST_F(SdkJournal, NeverHoldsTheAuthenticationBuffer) {
  init();
  std::string a = auth("123", "u1");
  // The MAC is the text after the last '|' and is 64 hex digits long. Searching the whole journal
  // for it shows that neither the PTT call nor EnterRoom wrote the buffer, while the PTT line
  // still names its user and room.
  std::string mac = a.substr(a.rfind('|') + 1);
  ASSERT_EQ(64u, mac.size());
  ctx->GetPTT()->ApplyPTTAuthbuffer(a.data(), (int)a.size());
  ctx->EnterRoom("123", 3, a.data(), (int)a.size());
  std::ifstream in(journalPath.c_str(), std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(std::string::npos, all.find(mac));
  auto ptt = journalOps("ApplyPTTAuthbuffer");
  ASSERT_EQ(1u, ptt.size());
  EXPECT_EQ("u1", ptt[0]["auth_user"]);
  EXPECT_EQ("123", ptt[0]["auth_room"]);
}

TEST_F(SdkJournal, ControlFileIsRunAndRemovedByPoll) {
  std::string control = tempPath("control");
  {
    std::ofstream out(control.c_str(), std::ios::binary);
    // Three lines: an event ending in CRLF, a line that is not JSON, and a device addition. Only
    // the first and third reach the delegate. The bad line is the second Control entry, with
    // result ITMG_ERR_INVALID_ARGUMENT.
    out << "{\"cmd\":\"event\",\"type\":4,\"data\":\"{\\\"event_id\\\":\\\"abc\\\"}\"}\r\n"
        << "not json\n"
        << "{\"cmd\":\"mic_added\",\"id\":\"m9\",\"name\":\"Nine\"}\n";
  }
  setEnv("GMESDK_CONTROL", control.c_str());
  init();
  ctx->Poll();
  ASSERT_EQ(2u, delegate.events.size());
  EXPECT_EQ(4, delegate.events[0].type);
  EXPECT_EQ("{\"event_id\":\"abc\"}", delegate.events[0].data);
  EXPECT_EQ(ITMG_MAIN_EVENT_TYPE_MIC_NEW_DEVICE, delegate.events[1].type);
  // INVALID_FILE_ATTRIBUTES here means the control file no longer exists after the Poll.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(control.c_str()));
  auto controls = journalOps("Control");
  ASSERT_EQ(3u, controls.size());
  EXPECT_EQ(ITMG_ERR_INVALID_ARGUMENT, controls[1]["result"]);
}

}  // namespace
}  // namespace sdktest
