// The windows' rules without windows: login and room tips, and the volume number's place.
#include <gtest/gtest.h>

#include <string>

#include "room/RoomStates.h"
#include "WindowRules.h"

namespace {

struct Place {
  int v, x, width;
};

// A slider from x 100 to x 300: the number moves with the thumb, narrower for one digit and
// pulled left as it nears the end.
TEST(VolumeTip, SitsOverTheThumbWithItsDigitsWidth) {
  const Place places[] = {{0, 98, 8},    {5, 108, 8},    {9, 116, 8},    {10, 112, 16},
                          {75, 242, 16}, {76, 242, 16},  {99, 288, 16},  {100, 285, 24}};
  for (const Place& p : places) {
    int x = -1, width = -1;
    volumeTipPlace(100, 300, p.v, &x, &width);
    EXPECT_EQ(p.x, x) << "v " << p.v;
    EXPECT_EQ(p.width, width) << "v " << p.v;
  }
}

TEST(VolumeTip, PointIsTruncatedNotRounded) {
  int x = 0, width = 0;
  // 0 + 99 / 100 * 50 = 49.5 -> 49, then 8 to the left for two digits.
  volumeTipPlace(0, 99, 50, &x, &width);
  EXPECT_EQ(41, x);
}

TEST(LoginTip, StatesWithoutTheirOwnTextFail) {
  const std::wstring failed = L"登录失败！";
  EXPECT_EQ(failed, loginStateTip(12));
  EXPECT_EQ(failed, loginStateTip(14));
  EXPECT_EQ(failed, loginStateTip(0));
  EXPECT_EQ(std::wstring(L"登录错误！"), loginStateTip(-1));
  EXPECT_EQ(std::wstring(L"ID 或密码错误！"), loginStateTip(17));
}

TEST(RoomTip, RefusedEntryAndUnknownStatesShowFailure) {
  EXPECT_EQ(std::wstring(L"失败"), roomStateTip(ROOM_STATE_IN_VOICE_ROOM));
  EXPECT_EQ(std::wstring(L"失败"), roomStateTip(12345));
  EXPECT_EQ(std::wstring(L"失败"), roomStateTip(ROOM_STATE_VOICE_ENTER_FAILED));
}

TEST(RoomTip, StatesShownByTheControlsHaveNoTip) {
  const int quiet[] = {ROOM_STATE_ENTERED, ROOM_STATE_CHAIR_SIT, ROOM_STATE_WAIT_VOICE_USER,
                       ROOM_STATE_PUSH_STOPPED, ROOM_STATE_VOICE_USER, ROOM_STATE_LOGOUT_FIRST,
                       ROOM_STATE_LOGOUT, ROOM_STATE_SPEAK_ALLOWED, ROOM_STATE_INIT_REFUSED,
                       ROOM_STATE_NOT_LIVE, ROOM_STATE_MIC_LIST, ROOM_STATE_START_FAILED,
                       ROOM_STATE_STOP_FAILED};
  for (int state : quiet) EXPECT_EQ(std::wstring(), roomStateTip(state)) << state;
}

TEST(RoomTip, BanFromPushAndFromStartShareTheirText) {
  EXPECT_EQ(std::wstring(roomStateTip(ROOM_STATE_SPEAK_BANNED)),
            roomStateTip(ROOM_STATE_BAN_SPEAK));
  EXPECT_EQ(std::wstring(L"您已被禁麦"), roomStateTip(ROOM_STATE_BAN_SPEAK));
}

}  // namespace
