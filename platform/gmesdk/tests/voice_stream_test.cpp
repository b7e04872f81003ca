// voice_sink.h first: it brings winsock2.h in ahead of windows.h.
#include "voice_sink.h"
#include "sdk_fixture.h"

namespace sdktest {
namespace {

// Fixture that publishes a fresh loopback sink's address through GMESDK_VOICE_SINK; the sink
// member is constructed with the fixture, before SetUp, so its address exists by the time it is
// published.
class SdkVoiceStream : public SdkTest {
 protected:
  void SetUp() override {
    SdkTest::SetUp();
    // Set after the base SetUp and before any test calls init(); OnlyLoopbackAddressesAreAccepted
    // overwrites it with its own value before calling init().
    setEnv("GMESDK_VOICE_SINK", sink.address().c_str());
  }
  // Polls every 20 ms for ms and returns what arrived.
  std::vector<VoiceFrame> run(unsigned ms) {
    // The deadline is compared through the signed difference, so it still works when GetTickCount
    // wraps: end 0x10 and now 0xFFFFFFF0 give +0x20, so polling continues.
    DWORD end = GetTickCount() + ms;
    std::vector<VoiceFrame> all;
    while ((long)(end - GetTickCount()) > 0) {
      ctx->Poll();
      auto got = sink.receive(20);
      all.insert(all.end(), got.begin(), got.end());
    }
    // One more Poll and a 50 ms drain after the deadline collect frames produced during the last
    // loop pass.
    ctx->Poll();
    auto got = sink.receive(50);
    all.insert(all.end(), got.begin(), got.end());
    return all;
  }
  VoiceSink sink;
};

TEST_F(SdkVoiceStream, FramesFlowOnlyWhileCapturedAndSentInARoom) {
  init();
  ITMGAudioCtrl* a = ctx->GetAudioCtrl();
  ASSERT_EQ(ITMG_OK, a->EnableMic(true));
  // The mic is enabled but no room has been entered, so nothing may arrive.
  EXPECT_TRUE(run(100).empty());  // not in a room yet

  std::string buf = auth("123", "u1");
  ASSERT_EQ(ITMG_OK, ctx->EnterRoom("123", 3, buf.data(), (int)buf.size()));
  ASSERT_EQ(ITMG_OK, a->SelectMic("mic-1"));
  auto frames = run(200);
  ASSERT_GE(frames.size(), 5u);
  for (size_t i = 0; i < frames.size(); ++i) {
    // Frames must be numbered 0, 1, 2... in arrival order, none lost or reordered, each with 320
    // samples.
    EXPECT_EQ((unsigned)i, frames[i].header["seq"].get<unsigned>());
    EXPECT_EQ(320u, frames[i].samples.size());
  }
  EXPECT_EQ("123", frames[0].header["room"]);
  EXPECT_EQ("u1", frames[0].header["user"]);
  EXPECT_EQ("mic-1", frames[0].header["mic"]);

  ASSERT_EQ(ITMG_OK, a->EnableAudioSend(false));
  // Drains frames already in flight before send was disabled, so the following run(100) sees only
  // what comes after.
  sink.receive(50);
  EXPECT_TRUE(run(100).empty());
  ASSERT_EQ(ITMG_OK, a->EnableAudioSend(true));
  ASSERT_EQ(ITMG_OK, a->EnableAudioCaptureDevice(false));
  EXPECT_TRUE(run(100).empty());
  ASSERT_EQ(ITMG_OK, a->EnableAudioCaptureDevice(true));
  // With send and capture both back on, frames must resume within 60 ms.
  ASSERT_FALSE(run(60).empty());
  ASSERT_EQ(ITMG_OK, ctx->ExitRoom());
  sink.receive(50);
  EXPECT_TRUE(run(100).empty());
}

TEST_F(SdkVoiceStream, AmplitudeFollowsTheMicrophoneVolume) {
  enterRoom();
  ITMGAudioCtrl* a = ctx->GetAudioCtrl();
  ASSERT_EQ(ITMG_OK, a->EnableMic(true));
  struct Case {
    int volume, peak;
  } cases[] = {{100, 8000}, {50, 4000}, {200, 16000}, {0, 0}};
  for (const Case& c : cases) {
    ASSERT_EQ(ITMG_OK, a->SetMicVolume(c.volume));
    // Discards frames from the previous volume, and only the last frame of the run is checked.
    sink.receive(30);
    auto frames = run(80);
    ASSERT_FALSE(frames.empty()) << c.volume;
    const VoiceFrame& f = frames.back();
    EXPECT_EQ(c.peak, f.header["peak"]) << c.volume;
    EXPECT_EQ(c.volume, f.header["volume"]) << c.volume;
    // Tolerance is peak/50+1: 161 for 8000, 1 for 0.
    EXPECT_NEAR(c.peak, f.maxAbs(), c.peak / 50 + 1) << c.volume;
  }
}

TEST_F(SdkVoiceStream, OnlyLoopbackAddressesAreAccepted) {
  // A non-loopback address set before init must produce exactly one Init journal entry marking the
  // sink as refused.
  setEnv("GMESDK_VOICE_SINK", "10.1.2.3:5000");
  init();
  auto lines = journalOps("Init");
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ("refused", lines[0]["voice_sink"]);
}

}  // namespace
}  // namespace sdktest
