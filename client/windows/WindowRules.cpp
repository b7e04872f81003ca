/*
 * Lookups and arithmetic with no window access: two switch tables map login and room states to tip
 * text, and one function places the volume number over the slider.
 */
#include "WindowRules.h"

#include "room/RoomStates.h"

const wchar_t* loginStateTip(int state) {
  switch (state) {
    case 13: return L"被异地登录！";
    case 17: return L"ID 或密码错误！";
    case 18: return L"登录过于频繁，请稍后再试！";
    case 19: return L"登录不合法，请重新登录！";
    case 37001: return L"key过期请重新登录";
    case 37002: return L"账号被封！";
    case 37003: return L"IP被封！";
    case 37004: return L"重新登录！";
    case 37005: return L"被踢下线！";
    case 37006: return L"封设备！";
    case -1: return L"登录错误！";
    // Any login state not listed, including 0, gets this general failure text; -1 has its own.
    default: return L"登录失败！";
  }
}

const wchar_t* roomStateTip(int state) {
  switch (state) {
    case ROOM_STATE_CHAIR_LEAVE: return L"已下麦";
    case ROOM_STATE_SPEAK_BANNED:
    case ROOM_STATE_BAN_SPEAK: return L"您已被禁麦";
    case ROOM_STATE_NO_VOICE_USER: return L"请检查APP是否在麦";
    case ROOM_STATE_KICKED: return L"您已被踢出房间";
    case ROOM_STATE_ROOM_GONE: return L"APP已退出房间";
    case ROOM_STATE_NOT_IN_ROOM: return L"请进入房间并上麦";
    case ROOM_STATE_NOT_ON_CHAIR: return L"请上麦";
    // States the controls already show return an empty tip; unlisted states get the failure text
    // below.
    case ROOM_STATE_ENTERED:
    case ROOM_STATE_CHAIR_SIT:
    case ROOM_STATE_WAIT_VOICE_USER:
    case ROOM_STATE_PUSH_STOPPED:
    case ROOM_STATE_VOICE_USER:
    case ROOM_STATE_LOGOUT_FIRST:
    case ROOM_STATE_LOGOUT:
    case ROOM_STATE_SPEAK_ALLOWED:
    case ROOM_STATE_INIT_REFUSED:
    case ROOM_STATE_NOT_LIVE:
    case ROOM_STATE_MIC_LIST:
    case ROOM_STATE_START_FAILED:
    case ROOM_STATE_STOP_FAILED: return L"";
    default: return L"失败";
  }
}

void volumeTipPlace(int left, int right, int v, int* x, int* width) {
  int base = static_cast<int>(static_cast<float>(left) +
                              static_cast<float>(right - left) / 100.0f * static_cast<float>(v));
  // Branches follow the digit count: v 50 on a 100 to 300 slider gives base 200, x 192, width 16;
  // v 100 gives base 300, x 285, width 24. A negative v takes the first branch.
  if (v <= 9) {
    *x = base - 2;
    *width = 8;
  } else if (v <= 75) {
    *x = base - 8;
    *width = 16;
  } else if (v <= 99) {
    *x = base - 10;
    *width = 16;
  } else {
    *x = base - 15;
    *width = 24;
  }
}
