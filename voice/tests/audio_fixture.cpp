#include "audio_fixture.h"

#include <fstream>

#include "vqaudio_app_config.h"

namespace audiotest {

namespace {
std::wstring widen(const char* s) {
  int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
  std::wstring w((size_t)n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s, -1, &w[0], n);
  w.resize((size_t)n - 1);
  return w;
}
}  // namespace

bool pumpUntil(const std::function<bool()>& done, unsigned timeoutMs) {
  DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (done()) return true;
    if (GetTickCount() - start > timeoutMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

void pumpFor(unsigned ms) {
  pumpUntil([] { return false; }, ms);
}

void Recorder::connectAll(IAudio* a) {
  a->sigLiveState.connect(this, &Recorder::onLive);
  a->sigMemberUpdate.connect(this, &Recorder::onMembers);
  a->sigSpeakerDeviceState.connect(this, &Recorder::onSpeakerState);
  a->sigSpeakerList.connect(this, &Recorder::onSpeakerList);
  a->sigMicDeviceState.connect(this, &Recorder::onMicState);
  a->sigMicList.connect(this, &Recorder::onMicList);
  a->sigAccompanyFinished.connect(this, &Recorder::onAccompany);
}

void AudioTest::SetUp() {
  ITMGContextGetInstance()->Uninit();
  journalPath = tempPath("journal");
  setEnv("GMESDK_JOURNAL", journalPath.c_str());
  appKeys = "{\"" + std::to_string(VQAUDIO_APP_ID_1) + "\":\"" VQAUDIO_APP_KEY_1 "\",\"" +
                     std::to_string(VQAUDIO_APP_ID_2) + "\":\"" VQAUDIO_APP_KEY_2 "\"}";
  setEnv("GMESDK_APP_KEYS", appKeys.c_str());
}

void AudioTest::TearDown() {
  objects_.clear();
  ITMGContextGetInstance()->Uninit();
  ITMGContextGetInstance()->SetTMGDelegate(nullptr);
  for (const std::string& n : envNames_) SetEnvironmentVariableW(widen(n.c_str()).c_str(), nullptr);
  for (const std::string& f : files_) DeleteFileW(widen(f.c_str()).c_str());
}

IAudio* AudioTest::make() {
  objects_.emplace_back(VQ::audio::getAudioManager());
  return objects_.back().get();
}

void AudioTest::setEnv(const char* name, const char* value) {
  SetEnvironmentVariableW(widen(name).c_str(), value ? widen(value).c_str() : nullptr);
  envNames_.push_back(name);
}

std::string AudioTest::tempPath(const char* stem) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  static int counter = 0;
  char name[128];
  snprintf(name, sizeof name, "vqaudio-%s-%lu-%d.txt", stem, GetCurrentProcessId(), ++counter);
  int n = WideCharToMultiByte(CP_UTF8, 0, dir, -1, nullptr, 0, nullptr, nullptr);
  std::string path((size_t)n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, dir, -1, &path[0], n, nullptr, nullptr);
  path.resize((size_t)n - 1);
  path += name;
  DeleteFileW(widen(path.c_str()).c_str());
  files_.push_back(path);
  return path;
}

std::vector<nlohmann::json> AudioTest::journal() const {
  std::vector<nlohmann::json> lines;
  std::ifstream in(widen(journalPath.c_str()).c_str(), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    EXPECT_TRUE(j.is_object()) << line;
    lines.push_back(j);
  }
  return lines;
}

std::vector<nlohmann::json> AudioTest::journalOps(const std::string& op) const {
  std::vector<nlohmann::json> out;
  for (const auto& j : journal())
    if (j.value("op", "") == op) out.push_back(j);
  return out;
}

int AudioTest::findOp(const std::string& op, int from) const {
  auto lines = journal();
  for (size_t i = (size_t)from; i < lines.size(); ++i)
    if (lines[i].value("op", "") == op) return (int)i;
  return -1;
}

void AudioTest::enterLive(IAudio* a, Recorder& r, int room, const char* user) {
  ASSERT_EQ(0, a->initAudio(user, 1));
  size_t before = r.live.size();
  a->enterRoom(room, 0, 3, 0, 0);
  ASSERT_TRUE(pumpUntil([&] { return r.live.size() > before; }));
}

}  // namespace audiotest
