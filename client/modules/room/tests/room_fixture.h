// A room object of its own per test, the room states it fires, and replies and pushes handed to
// it the way the RPC channel does (an RpcResponse fired on the bus under the method or command).
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <google/protobuf/message_lite.h>

#include "room/RoomLizard.h"

class TestRoom : public RoomNetwork {
 public:
  TestRoom() = default;
  ~TestRoom() override = default;
  std::recursive_mutex& liveLock() { return liveLock_; }
};

class RoomTest : public ::testing::Test {
 public:
  static const int64_t kPlayer = 880001;

  void SetUp() override;
  void TearDown() override;

  // The reply to "lanling.room.RoomExtObj.<method>" with ret code and the message as rsp.
  void reply(const std::string& method, int code, const google::protobuf::MessageLite& message);
  void replyBytes(const std::string& method, int code, const std::string& body);
  // A server push with the message as its body.
  void push(int cmd, const google::protobuf::MessageLite& message);
  void pushBytes(int cmd, const std::string& body);

  // "PcaStartPush" answered with code 0 and {result, room_id}.
  void startPushReply(int result, int64_t roomId);
  // Push 100151 carrying the voice user.
  void voiceUserPush(const std::string& user);

  // The states fired since the last call.
  std::vector<int> takeStates();

  // The push-wait clock, in milliseconds.
  static double now;

  TestRoom* room = nullptr;
  std::vector<int> states;
  // Called with each state as it is fired (on the firing thread).
  void (*onState)(RoomTest* test, int state) = nullptr;

 private:
  static void record(intptr_t value, void* owner);
  static double clock() { return now; }
};
