/*
 * Implements the shared SDK fixture. Each test starts from an uninitialised singleton with the
 * recording delegate attached, a fresh journal, and the test key registered for the test
 * application through GMESDK_APP_KEYS. Helpers build authentication buffers and do a complete,
 * checked room entry.
 */
#include "sdk_fixture.h"

namespace sdktest {

const char kAppId[] = "1400000001";
const char kAppKey[] = "Tsk6Ckf7Xzv0Lcs2";

void SdkTest::SetUp() {
  ctx = ITMGContextGetInstance();
  // The context is one instance for the whole process, so Uninit clears whatever an earlier test
  // left behind.
  ctx->Uninit();
  ctx->SetTMGDelegate(&delegate);
  JournalFixture::SetUp();
  // GMESDK_APP_KEYS is a JSON object that maps each application id to its key; here it maps kAppId
  // to kAppKey.
  setEnv("GMESDK_APP_KEYS", (std::string("{\"") + kAppId + "\":\"" + kAppKey + "\"}").c_str());
}

void SdkTest::TearDown() {
  ctx->Uninit();
  // The delegate is a member of the fixture, so it is detached from the SDK before the fixture
  // goes away.
  ctx->SetTMGDelegate(nullptr);
  JournalFixture::TearDown();
}

void SdkTest::init(const char* user) { ASSERT_EQ(ITMG_OK, ctx->Init(kAppId, user)); }

std::string SdkTest::auth(const std::string& room, const std::string& user) {
  unsigned char buf[4096];
  int len = QAVSDK_AuthBuffer_GenAuthBuffer((unsigned)strtoul(kAppId, nullptr, 10), room.c_str(),
                                            user.c_str(), kAppKey, buf, sizeof buf);
  EXPECT_GT(len, 0);
  // If generation fails, the length is not positive and an empty string is returned, after the
  // expectation has already marked the failure.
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
  // Cleared so that the caller sees only the events its own steps cause after the entry.
  delegate.events.clear();
}

}  // namespace sdktest
