#include <fstream>

#include "sdk_fixture.h"

namespace sdktest {
namespace {

class SdkEffects : public SdkTest {
 protected:
  void SetUp() override {
    SdkTest::SetUp();
    music = tempPath("music");
    std::ofstream(music.c_str()) << "RIFF";
    setEnv("GMESDK_ACCOMPANY_MS", "40");
    init();
    fx = ctx->GetAudioEffectCtrl();
  }
  int finished() const {
    int n = 0;
    for (const Received& r : delegate.events) n += r.type == ITMG_MAIN_EVENT_TYPE_ACCOMPANY_FINISH;
    return n;
  }
  std::string music;
  ITMGAudioEffectCtrl* fx = nullptr;
};

TEST_F(SdkEffects, AccompanimentFinishesAfterAllPasses) {
  // Two passes of 40 ms: the end is reported by the first Poll at least 80 ms after the start.
  // Polling until it comes, the time of that Poll shows it came no earlier; the SDK and the test
  // read the same tick count.
  const ULONGLONG started = GetTickCount64();
  ASSERT_EQ(ITMG_OK, fx->StartAccompany(music.c_str(), true, 2, 0));
  ULONGLONG polled = started;
  for (int i = 0; i < 2000 && finished() == 0; ++i) {
    ctx->Poll();
    polled = GetTickCount64();
    if (finished() == 0) Sleep(5);
  }
  ASSERT_EQ(1, finished());
  EXPECT_GE(polled - started, 80u);
  EXPECT_EQ(music, delegate.events.back().json()["file_path"]);
  Sleep(60);
  ctx->Poll();
  EXPECT_EQ(1, finished());
}

TEST_F(SdkEffects, PausedOrStoppedAccompanimentDoesNotFinish) {
  ASSERT_EQ(ITMG_OK, fx->StartAccompany(music.c_str(), false, 1, 0));
  ASSERT_EQ(ITMG_OK, fx->PauseAccompany());
  Sleep(80);
  ctx->Poll();
  EXPECT_EQ(0, finished());
  ASSERT_EQ(ITMG_OK, fx->ResumeAccompany());
  Sleep(80);
  ctx->Poll();
  EXPECT_EQ(1, finished());

  ASSERT_EQ(ITMG_OK, fx->StartAccompany(music.c_str(), false, 1, 0));
  ASSERT_EQ(ITMG_OK, fx->StopAccompany(0));
  Sleep(80);
  ctx->Poll();
  EXPECT_EQ(1, finished());
}

TEST_F(SdkEffects, RefusesMissingFilesAndValuesOutOfRange) {
  EXPECT_EQ(ITMG_ERR_FILE, fx->StartAccompany((music + ".absent").c_str(), false, 1, 0));
  EXPECT_EQ(ITMG_ERR_INVALID_ARGUMENT, fx->StartAccompany(music.c_str(), false, 0, 0));
  EXPECT_EQ(ITMG_ERR_INVALID_ARGUMENT, fx->SetAccompanyVolume(201));
  EXPECT_EQ(ITMG_OK, fx->SetAccompanyVolume(150));
  EXPECT_EQ(150, fx->GetAccompanyVolume());
  EXPECT_EQ(ITMG_ERR_INVALID_ARGUMENT, fx->SetVoiceType(17));
  EXPECT_EQ(ITMG_ERR_INVALID_ARGUMENT, fx->SetKaraokeType(-1));
  EXPECT_EQ(ITMG_OK, fx->SetKaraokeType(8));
  ctx->Uninit();
  EXPECT_EQ(ITMG_ERR_NOT_INITIALISED, fx->StartAccompany(music.c_str(), false, 1, 0));
}

}  // namespace
}  // namespace sdktest
