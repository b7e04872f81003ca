// Shared set-up of the SDK tests: a clean SDK state, a recording delegate, and (from the base)
// environment variables undone after each test and a journal file to read back.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "gmesdk/gmesdk.h"
#include "journal_fixture.h"

namespace sdktest {

extern const char kAppId[];
extern const char kAppKey[];

struct Received {
  int type;
  std::string data;
  nlohmann::json json() const { return nlohmann::json::parse(data, nullptr, false); }
};

// Records every event; an optional hook runs inside onSdkEvent after recording.
class RecordingDelegate : public ITMGDelegate {
 public:
  void onSdkEvent(int type, const char* data) override {
    events.push_back({type, data ? data : ""});
    if (hook) hook(type, data);
  }
  std::vector<Received> events;
  std::function<void(int, const char*)> hook;
};

class SdkTest : public JournalFixture {
 protected:
  SdkTest() : JournalFixture("gmesdk") {}
  void SetUp() override;
  void TearDown() override;

  // Init with the test application and the given user; asserts success.
  void init(const char* user = "u1");
  // An authentication buffer for room and user under the test key.
  std::string auth(const std::string& room, const std::string& user);
  // Init, EnterRoom and one Poll; asserts the entry was answered with success.
  void enterRoom(const char* room = "123");

  ITMGContext* ctx = nullptr;
  RecordingDelegate delegate;
};

}  // namespace sdktest
