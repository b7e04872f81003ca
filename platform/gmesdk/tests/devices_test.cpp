/*
 * Tests the microphone and speaker lists through one table, so each test body runs once per kind.
 * It covers the built-in lists, lists taken from environment variables at Init, and added and
 * removed devices sent as control commands with the events they raise. It also covers the capacity
 * limit of the list call and the state and range checks on switches and volumes.
 */
#include "sdk_fixture.h"

namespace sdktest {
namespace {

using SdkDevices = SdkTest;

// One device kind, given as member pointers into ITMGAudioCtrl so the same code drives either the
// mic or the speaker methods. The two event fields are the types expected for an added and a
// removed device, and builtIn is the list expected when no environment variable is set.
struct Kind {
  const char* name;
  int (ITMGAudioCtrl::*count)();
  int (ITMGAudioCtrl::*list)(TMGAudioDeviceInfo*, int);
  int (ITMGAudioCtrl::*select)(const char*);
  const char* envName;
  int addedEvent, removedEvent;
  std::vector<std::pair<std::string, std::string>> builtIn;
};

// The second built-in entry of each kind has a name with bytes outside ASCII, so the tests check
// that names pass through as UTF-8 unchanged.
const Kind kKinds[] = {
    {"mic", &ITMGAudioCtrl::GetMicListCount, &ITMGAudioCtrl::GetMicList, &ITMGAudioCtrl::SelectMic,
     "GMESDK_MICS", ITMG_MAIN_EVENT_TYPE_MIC_NEW_DEVICE, ITMG_MAIN_EVENT_TYPE_MIC_LOST_DEVICE,
     {{"mic-0", "Microphone A"}, {"mic-1", "\xE9\xBA\xA6\xE5\x85\x8B\xE9\xA3\x8E B"}}},
    {"speaker", &ITMGAudioCtrl::GetSpeakerListCount, &ITMGAudioCtrl::GetSpeakerList,
     &ITMGAudioCtrl::SelectSpeaker, "GMESDK_SPEAKERS", ITMG_MAIN_EVENT_TYPE_SPEAKER_NEW_DEVICE,
     ITMG_MAIN_EVENT_TYPE_SPEAKER_LOST_DEVICE,
     {{"spk-0", "Speakers A"}, {"spk-1", "\xE6\x89\xAC\xE5\xA3\xB0\xE5\x99\xA8 B"}}},
};

// Asks for the count first and sizes the array to it, with a negative count giving an empty array.
// It then copies out only as many entries as the list call reports filled, turning each ID and
// name into strings.
std::vector<std::pair<std::string, std::string>> listOf(ITMGAudioCtrl* a, const Kind& k) {
  int n = (a->*k.count)();
  std::vector<TMGAudioDeviceInfo> raw((size_t)std::max(n, 0));
  int filled = (a->*k.list)(raw.data(), n);
  std::vector<std::pair<std::string, std::string>> out;
  for (int i = 0; i < filled; ++i) out.emplace_back(raw[i].pDeviceID, raw[i].pDeviceName);
  return out;
}

TEST_F(SdkDevices, BuiltInListsHoldANameOutsideAsciiAsUtf8) {
  init();
  for (const Kind& k : kKinds) EXPECT_EQ(k.builtIn, listOf(ctx->GetAudioCtrl(), k)) << k.name;
}

TEST_F(SdkDevices, ListsFromTheEnvironmentAreReadAtInit) {
  for (const Kind& k : kKinds)
    setEnv(k.envName, "[[\"x-1\",\"\xE8\x80\xB3\xE6\x9C\xBA\"],[\"x-2\",\"Two\"],\"junk\"]");
  init();
  std::vector<std::pair<std::string, std::string>> expected = {
      {"x-1", "\xE8\x80\xB3\xE6\x9C\xBA"}, {"x-2", "Two"}};
  for (const Kind& k : kKinds) EXPECT_EQ(expected, listOf(ctx->GetAudioCtrl(), k)) << k.name;

  // Setting "[]" and initialising again shows the list is read anew at each Init, not kept from
  // the previous one: the count becomes 0.
  for (const Kind& k : kKinds) setEnv(k.envName, "[]");
  ctx->Uninit();
  init();
  for (const Kind& k : kKinds) EXPECT_EQ(0, (ctx->GetAudioCtrl()->*k.count)()) << k.name;
}

TEST_F(SdkDevices, AddedAndRemovedDevicesChangeTheListAndRaiseEvents) {
  init();
  ITMGAudioCtrl* a = ctx->GetAudioCtrl();
  for (const Kind& k : kKinds) {
    delegate.events.clear();
    std::string prefix = k.name;
    // Selecting the second built-in device first means the later removal takes away the selected
    // device; after that, selecting it fails with ITMG_ERR_NO_DEVICE.
    ASSERT_EQ(ITMG_OK, (a->*k.select)(k.builtIn[1].first.c_str()));
    ASSERT_EQ(ITMG_OK,
              GMESDK_Control(("{\"cmd\":\"" + prefix + "_added\",\"id\":\"new\",\"name\":\"N\"}").c_str()));
    ASSERT_EQ(ITMG_OK,
              GMESDK_Control(("{\"cmd\":\"" + prefix + "_removed\",\"id\":\"" + k.builtIn[1].first + "\"}").c_str()));
    // Removing an unknown id fails at once and queues nothing, so the Poll delivers exactly two
    // events, added and then removed, in call order.
    EXPECT_EQ(ITMG_ERR_NO_DEVICE,
              GMESDK_Control(("{\"cmd\":\"" + prefix + "_removed\",\"id\":\"absent\"}").c_str()));
    ctx->Poll();
    ASSERT_EQ(2u, delegate.events.size()) << k.name;
    EXPECT_EQ(k.addedEvent, delegate.events[0].type);
    EXPECT_EQ("new", delegate.events[0].json()["device_id"]);
    EXPECT_EQ(k.removedEvent, delegate.events[1].type);
    // The removal event carries the removed device's name, the non-ASCII one, compared byte for
    // byte as UTF-8.
    EXPECT_EQ(k.builtIn[1].second, delegate.events[1].json()["device_name"]);

    // The new device comes after the built-in device that remains.
    std::vector<std::pair<std::string, std::string>> expected = {k.builtIn[0], {"new", "N"}};
    EXPECT_EQ(expected, listOf(a, k)) << k.name;
    EXPECT_EQ(ITMG_ERR_NO_DEVICE, (a->*k.select)(k.builtIn[1].first.c_str())) << k.name;
    EXPECT_EQ(ITMG_OK, (a->*k.select)("new")) << k.name;
  }
}

TEST_F(SdkDevices, ListFillsNoMoreThanAsked) {
  init();
  // A one-slot array: with capacity 1 the call fills one entry and returns 1, and with a null
  // array it returns 0 even when 2 are asked for.
  TMGAudioDeviceInfo one[1] = {{nullptr, nullptr}};
  EXPECT_EQ(1, ctx->GetAudioCtrl()->GetMicList(one, 1));
  EXPECT_STREQ("mic-0", one[0].pDeviceID);
  EXPECT_EQ(0, ctx->GetAudioCtrl()->GetMicList(nullptr, 2));
}

TEST_F(SdkDevices, SwitchesAndVolumesCheckStateAndRange) {
  // Before init, switches and volume calls return ITMG_ERR_NOT_INITIALISED. After init, mic volume
  // 200 is accepted and kept while 201 is refused, and speaker volume -1 is refused. System mic
  // volume 101 is refused, system speaker volume 30 is kept, and an empty mic id is refused.
  ITMGAudioCtrl* a = ctx->GetAudioCtrl();
  EXPECT_EQ(ITMG_ERR_NOT_INITIALISED, a->EnableMic(true));
  EXPECT_EQ(ITMG_ERR_NOT_INITIALISED, a->SetMicVolume(50));
  init();
  EXPECT_EQ(ITMG_OK, a->EnableMic(true));
  EXPECT_EQ(ITMG_OK, a->SetMicVolume(200));
  EXPECT_EQ(ITMG_ERR_INVALID_ARGUMENT, a->SetMicVolume(201));
  EXPECT_EQ(ITMG_ERR_INVALID_ARGUMENT, a->SetSpeakerVolume(-1));
  EXPECT_EQ(200, a->GetMicVolume());
  EXPECT_EQ(ITMG_ERR_INVALID_ARGUMENT, ITMGAdvanceGetInstance()->SetSystemMicVolume(101));
  EXPECT_EQ(ITMG_OK, ITMGAdvanceGetInstance()->SetSystemSpeakerVolume(30));
  EXPECT_EQ(30, ITMGAdvanceGetInstance()->GetSystemSpeakerVolume());
  EXPECT_EQ(ITMG_ERR_INVALID_ARGUMENT, a->SelectMic(""));
}

}  // namespace
}  // namespace sdktest
