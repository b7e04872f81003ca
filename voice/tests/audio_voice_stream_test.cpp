// What leaves the machine: the SDK's synthetic voice stream while the client's switches and
// volume change, all driven by the poll timer.
#include "voice_sink.h"  // first: winsock2.h ahead of windows.h

#include "audio_fixture.h"

namespace audiotest {
namespace {

using sdktest::VoiceFrame;
using sdktest::VoiceSink;

class AudioVoiceStream : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    setEnv("GMESDK_VOICE_SINK", sink.address().c_str());
    a = make();
    r.connectAll(a);
  }
  // Pumps messages for ms and returns the frames that arrived meanwhile.
  std::vector<VoiceFrame> listen(unsigned ms) {
    std::vector<VoiceFrame> all;
    pumpUntil(
        [&] {
          auto got = sink.receive(0);
          all.insert(all.end(), got.begin(), got.end());
          return false;
        },
        ms);
    return all;
  }
  // Pumps messages until at least n frames have arrived and returns them; fewer only when none
  // came for a long time. How soon they come depends on the poll timer, which a loaded machine
  // delays.
  std::vector<VoiceFrame> waitFrames(size_t n) {
    std::vector<VoiceFrame> all;
    pumpUntil(
        [&] {
          auto got = sink.receive(0);
          all.insert(all.end(), got.begin(), got.end());
          return all.size() >= n;
        },
        30000);
    return all;
  }
  VoiceSink sink;
  IAudio* a = nullptr;
  Recorder r;
};

TEST_F(AudioVoiceStream, MuteVolumeAndExitChangeWhatIsSent) {
  enterLive(a, r);
  EXPECT_TRUE(listen(100).empty());  // microphone still off

  ASSERT_EQ(0, a->selectMic("mic-1"));
  ASSERT_EQ(0, a->setMicVolume(80));
  a->setMicEnabled(true);
  auto frames = waitFrames(3);
  ASSERT_GE(frames.size(), 3u);
  EXPECT_EQ("mic-1", frames.back().header["mic"]);
  EXPECT_EQ("123", frames.back().header["room"]);
  EXPECT_EQ(6400, frames.back().header["peak"]);
  EXPECT_NEAR(6400, frames.back().maxAbs(), 130);

  ASSERT_EQ(0, a->setMicVolume(40));
  listen(60);
  frames = waitFrames(1);
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(3200, frames.back().header["peak"]);

  a->setMicEnabled(false);
  listen(60);
  EXPECT_TRUE(listen(150).empty());

  ASSERT_EQ(0, a->enableMic(true));
  EXPECT_FALSE(waitFrames(1).empty());

  a->exitRoom();
  listen(60);
  EXPECT_TRUE(listen(150).empty());
}

}  // namespace
}  // namespace audiotest
