// Switches, volumes, selections and device lists, as the SDK sees them (journal) and as the
// client sees them (results and list signals).
#include "audio_fixture.h"

namespace audiotest {
namespace {

// Each test gets a fresh object whose signals are all recorded by r, so list emissions can be
// counted per test.
class AudioControls : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    a = make();
    r.connectAll(a);
  }
  // The journal's lines from index from on, as "op" or "op:<value>" for one argument.
  std::vector<std::string> opsSince(size_t from, const char* arg) {
    std::vector<std::string> out;
    auto lines = journal();
    for (size_t i = from; i < lines.size(); ++i) {
      std::string s = lines[i]["op"];
      if (arg && lines[i].contains(arg)) s += ":" + lines[i][arg].dump();
      out.push_back(s);
    }
    return out;
  }
  IAudio* a = nullptr;
  Recorder r;
};

TEST_F(AudioControls, SwitchesReachTheSdkInOrder) {
  // The object must be in a room first; from is taken after the entry so the entry's calls are
  // left out.
  enterLive(a, r);
  size_t from = journal().size();
  // Each of these two calls writes two journal lines: the device switch, then the send or receive
  // switch.
  a->setMicEnabled(true);
  a->setSpeakerEnabled(false);
  EXPECT_EQ(0, a->enableMic(false));
  EXPECT_EQ(0, a->enableSpeaker(true));
  EXPECT_EQ(0, a->enableLoopback(true));
  EXPECT_EQ(0, a->pauseAudio());
  EXPECT_EQ(0, a->resumeAudio());
  EXPECT_EQ((std::vector<std::string>{
                "EnableAudioCaptureDevice:true", "EnableAudioSend:true",
                "EnableAudioPlayDevice:false", "EnableAudioRecv:false", "EnableMic:false",
                "EnableSpeaker:true", "EnableLoopBack:true", "PauseAudio:true",
                "ResumeAudio:false"}),
            opsSince(from, "enable"));
}

TEST_F(AudioControls, VolumesPassTheSdkResultBackUnchanged) {
  ASSERT_EQ(0, a->initAudio("u1", 1));
  EXPECT_EQ(0, a->setMicVolume(80));
  // The SDK's refusal comes back as it is; GetMicVolume below still reads 80, so the refused value
  // was not stored.
  EXPECT_EQ(ITMG_ERR_INVALID_ARGUMENT, a->setMicVolume(300));
  EXPECT_EQ(0, a->setSpeakerVolume(120));
  EXPECT_EQ(0, a->setAccompanyVolume(90));
  EXPECT_EQ(90, a->getAccompanyVolume());
  EXPECT_EQ(0, a->setVoiceChangeType(3));
  EXPECT_EQ(ITMG_ERR_INVALID_ARGUMENT, a->setKaraokeType(99));
  size_t from = journal().size();
  // These two calls return nothing, so the journal is the only way to see that the values reach
  // the advance object.
  a->setMicDeviceVolume(40);
  a->setSpeakerDeviceVolume(60);
  EXPECT_EQ((std::vector<std::string>{"SetSystemMicVolume:40", "SetSystemSpeakerVolume:60"}),
            opsSince(from, "volume"));
  EXPECT_EQ(80, ITMGContextGetInstance()->GetAudioCtrl()->GetMicVolume());
  EXPECT_EQ(120, ITMGContextGetInstance()->GetAudioCtrl()->GetSpeakerVolume());
}

TEST_F(AudioControls, BuiltInDeviceListsArriveWithUtf8NamesIntact) {
  ASSERT_EQ(0, a->initAudio("u1", 1));
  a->getMicList();
  a->getSpeakerList();
  ASSERT_EQ(1u, r.micLists.size());
  ASSERT_EQ(2u, r.micLists[0].size());
  EXPECT_EQ("mic-0", r.micLists[0][0].id);
  EXPECT_EQ("Microphone A", r.micLists[0][0].name);
  EXPECT_EQ("mic-1", r.micLists[0][1].id);
  // The name's bytes must arrive unchanged, because readDevices copies them without any
  // conversion.
  EXPECT_EQ("\xE9\xBA\xA6\xE5\x85\x8B\xE9\xA3\x8E B", r.micLists[0][1].name);
  ASSERT_EQ(1u, r.speakerLists.size());
  ASSERT_EQ(2u, r.speakerLists[0].size());
  EXPECT_EQ("\xE6\x89\xAC\xE5\xA3\xB0\xE5\x99\xA8 B", r.speakerLists[0][1].name);
  EXPECT_EQ(0, a->selectMic(r.micLists[0][1].id.c_str()));
  // An unknown id yields the SDK's error, not 0.
  EXPECT_EQ(ITMG_ERR_NO_DEVICE, a->selectSpeaker("absent"));
}

TEST_F(AudioControls, ListsFollowTheEnvironmentAndDeviceChanges) {
  // The device lists are read from these variables, which are set here before initAudio.
  setEnv("GMESDK_MICS", "[[\"usb-7\",\"\xE8\x80\xB3\xE9\xBA\xA6 USB\"]]");
  setEnv("GMESDK_SPEAKERS", "[]");
  ASSERT_EQ(0, a->initAudio("u1", 1));
  a->getMicList();
  a->getSpeakerList();
  ASSERT_EQ(1u, r.micLists.size());
  ASSERT_EQ(1u, r.micLists[0].size());
  EXPECT_EQ("usb-7", r.micLists[0][0].id);
  EXPECT_EQ("\xE8\x80\xB3\xE9\xBA\xA6 USB", r.micLists[0][0].name);
  ASSERT_EQ(1u, r.speakerLists.size());
  // An empty list is still emitted once, as an empty vector.
  EXPECT_TRUE(r.speakerLists[0].empty());

  // Removing the only microphone drops the count to 0; readDevices then returns early, so the
  // second emission is empty.
  ASSERT_EQ(ITMG_OK, GMESDK_Control("{\"cmd\":\"mic_removed\",\"id\":\"usb-7\"}"));
  a->getMicList();
  ASSERT_EQ(2u, r.micLists.size());
  EXPECT_TRUE(r.micLists[1].empty());
}

}  // namespace
}  // namespace audiotest
