#include "sdk_fixture.h"

#include <fstream>

namespace sdktest {

const char kAppId[] = "1400000001";
const char kAppKey[] = "Tst1Key2Abc3Def4";

namespace {
std::wstring widen(const char* s) {
  int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
  std::wstring w((size_t)n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s, -1, &w[0], n);
  w.resize((size_t)n - 1);
  return w;
}
}  // namespace

void SdkTest::SetUp() {
  ctx = ITMGContextGetInstance();
  ctx->Uninit();
  ctx->SetTMGDelegate(&delegate);
  journalPath = tempPath("journal");
  setEnv("GMESDK_JOURNAL", journalPath.c_str());
  setEnv("GMESDK_APP_KEYS", (std::string("{\"") + kAppId + "\":\"" + kAppKey + "\"}").c_str());
}

void SdkTest::TearDown() {
  ctx->Uninit();
  ctx->SetTMGDelegate(nullptr);
  for (const std::string& n : envNames_) SetEnvironmentVariableW(widen(n.c_str()).c_str(), nullptr);
  for (const std::string& f : files_) DeleteFileW(widen(f.c_str()).c_str());
}

void SdkTest::setEnv(const char* name, const char* value) {
  SetEnvironmentVariableW(widen(name).c_str(), value ? widen(value).c_str() : nullptr);
  envNames_.push_back(name);
}

std::string SdkTest::tempPath(const char* stem) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  static int counter = 0;
  char name[128];
  snprintf(name, sizeof name, "gmesdk-%s-%lu-%d.txt", stem, GetCurrentProcessId(), ++counter);
  int n = WideCharToMultiByte(CP_UTF8, 0, dir, -1, nullptr, 0, nullptr, nullptr);
  std::string path((size_t)n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, dir, -1, &path[0], n, nullptr, nullptr);
  path.resize((size_t)n - 1);
  path += name;
  DeleteFileW(widen(path.c_str()).c_str());
  files_.push_back(path);
  return path;
}

std::vector<nlohmann::json> SdkTest::journal() const {
  std::vector<nlohmann::json> lines;
  std::ifstream in(widen(journalPath.c_str()).c_str(), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    EXPECT_TRUE(j.is_object()) << "journal line is not a JSON object: " << line;
    lines.push_back(j);
  }
  return lines;
}

std::vector<nlohmann::json> SdkTest::journalOps(const std::string& op) const {
  std::vector<nlohmann::json> out;
  for (const auto& j : journal())
    if (j.value("op", "") == op) out.push_back(j);
  return out;
}

void SdkTest::init(const char* user) { ASSERT_EQ(ITMG_OK, ctx->Init(kAppId, user)); }

std::string SdkTest::auth(const std::string& room, const std::string& user) {
  unsigned char buf[4096];
  int len = QAVSDK_AuthBuffer_GenAuthBuffer((unsigned)strtoul(kAppId, nullptr, 10), room.c_str(),
                                            user.c_str(), kAppKey, buf, sizeof buf);
  EXPECT_GT(len, 0);
  return std::string((const char*)buf, len > 0 ? (size_t)len : 0);
}

void SdkTest::enterRoom(const char* room) {
  init("u1");
  std::string a = auth(room, "u1");
  ASSERT_EQ(ITMG_OK, ctx->EnterRoom(room, 3, a.data(), (int)a.size()));
  ctx->Poll();
  ASSERT_FALSE(delegate.events.empty());
  ASSERT_EQ(ITMG_MAIN_EVENT_TYPE_ENTER_ROOM, delegate.events.back().type);
  ASSERT_EQ(0, delegate.events.back().json()["result"]);
  ASSERT_TRUE(ctx->IsRoomEntered());
  delegate.events.clear();
}

}  // namespace sdktest
