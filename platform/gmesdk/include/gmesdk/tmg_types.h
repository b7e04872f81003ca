// Types shared by every interface of the voice SDK: export macro, event types, result codes and
// the device entry handed out by the device lists.
#pragma once

#if defined(GMESDK_BUILDING)
#define GMESDK_API __declspec(dllexport)
#else
#define GMESDK_API __declspec(dllimport)
#endif

// Event types delivered through ITMGDelegate::onSdkEvent from inside ITMGContext::Poll. The text
// that comes with each event is a JSON object.
enum ITMG_MAIN_EVENT_TYPE {
  // {"result":0,"error_info":""}; a refused entry carries a non-zero result.
  ITMG_MAIN_EVENT_TYPE_ENTER_ROOM = 1,
  // {"result":0,"error_info":""}
  ITMG_MAIN_EVENT_TYPE_EXIT_ROOM = 2,
  // {"result":<code>,"error_info":"..."}: the room connection was lost.
  ITMG_MAIN_EVENT_TYPE_ROOM_DISCONNECT = 3,
  // {"event_id":<n>,"user_list":["id",...]}: 1 joined, 2 left, 5 audio on, 6 audio off.
  ITMG_MAIN_EVENT_TYPE_USER_UPDATE = 4,
  // {"device_id":"...","device_name":"..."}
  ITMG_MAIN_EVENT_TYPE_SPEAKER_NEW_DEVICE = 1009,
  ITMG_MAIN_EVENT_TYPE_SPEAKER_LOST_DEVICE = 1010,
  ITMG_MAIN_EVENT_TYPE_MIC_NEW_DEVICE = 1011,
  ITMG_MAIN_EVENT_TYPE_MIC_LOST_DEVICE = 1012,
  // {"result":0,"file_path":"..."}: background music reached its end.
  ITMG_MAIN_EVENT_TYPE_ACCOMPANY_FINISH = 1090,
};

// "event_id" values of ITMG_MAIN_EVENT_TYPE_USER_UPDATE.
enum ITMG_EVENT_ID_USER {
  ITMG_EVENT_ID_USER_ENTER = 1,
  ITMG_EVENT_ID_USER_EXIT = 2,
  ITMG_EVENT_ID_USER_HAS_CAMERA_VIDEO = 3,
  ITMG_EVENT_ID_USER_NO_CAMERA_VIDEO = 4,
  ITMG_EVENT_ID_USER_HAS_AUDIO = 5,
  ITMG_EVENT_ID_USER_NO_AUDIO = 6,
};

// Results of the SDK's operations and of its events. 0 is success.
enum ITMG_RESULT {
  ITMG_OK = 0,
  ITMG_ERR_ROOM_DISCONNECTED = 1001,  // room connection lost (event 3)
  ITMG_ERR_WRONG_ROOM_STATE = 1003,   // entering while in a room, leaving while in none
  ITMG_ERR_INVALID_ARGUMENT = 1004,   // null, empty or out-of-range argument
  ITMG_ERR_NOT_INITIALISED = 1101,    // Init has not succeeded
  ITMG_ERR_NO_DEVICE = 1201,          // no device with that identifier
  ITMG_ERR_FILE = 4001,               // accompaniment file missing
  ITMG_ERR_AUTH_FAILED = 7006,        // room authentication buffer refused
};

// One audio device as the device lists hand it out. Both strings stay owned by the SDK and are
// valid until the device list changes; copy them at once.
struct TMGAudioDeviceInfo {
  const char* pDeviceID;
  const char* pDeviceName;
};
