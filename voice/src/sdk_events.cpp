// SDK events to signals. Nothing may escape into the SDK's Poll: malformed texts are ignored.
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "audiowrapper.h"
#include "vqcommon/json.h"
#include "vqcommon/text.h"

namespace VQ {
namespace audio {

namespace {

// A whole decimal number in the range of int; false for anything else.
bool parseInt(const std::wstring& text, int* out) {
  if (text.empty()) return false;
  errno = 0;
  wchar_t* end = nullptr;
  long long v = wcstoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != L'\0' || v < INT_MIN || v > INT_MAX) return false;
  *out = (int)v;
  return true;
}

}  // namespace

void Audiowrapper::onSdkEvent(int type, const char* data) {
  try {
    switch (type) {
      case ITMG_MAIN_EVENT_TYPE_ENTER_ROOM:
        onEnterAnswer(data);
        break;
      case ITMG_MAIN_EVENT_TYPE_EXIT_ROOM:
        sigLiveState.emit(kLiveExited);
        break;
      case ITMG_MAIN_EVENT_TYPE_ROOM_DISCONNECT:
        sigLiveState.emit(kLiveDisconnected);
        break;
      case ITMG_MAIN_EVENT_TYPE_USER_UPDATE:
        onMemberUpdate(data);
        break;
      case ITMG_MAIN_EVENT_TYPE_SPEAKER_NEW_DEVICE:
        sigSpeakerDeviceState.emit(1);
        break;
      case ITMG_MAIN_EVENT_TYPE_SPEAKER_LOST_DEVICE:
        sigSpeakerDeviceState.emit(0);
        break;
      case ITMG_MAIN_EVENT_TYPE_MIC_NEW_DEVICE:
        sigMicDeviceState.emit(1);
        break;
      case ITMG_MAIN_EVENT_TYPE_MIC_LOST_DEVICE:
        sigMicDeviceState.emit(0);
        break;
      case ITMG_MAIN_EVENT_TYPE_ACCOMPANY_FINISH:
        sigAccompanyFinished.emit(1);
        break;
      default:
        break;
    }
  } catch (...) {
    // A slot's failure must not unwind through the SDK.
  }
}

// A refused entry is reported apart from a successful one, so the client never shows a room it
// is not in. An answer whose result cannot be read counts as entered.
void Audiowrapper::onEnterAnswer(const char* data) {
  int result = 0;
  JZJsonRW json;
  std::wstring text;
  if (data && json.load(data, false) && json.get("result", text) && parseInt(text, &result) &&
      result != 0) {
    sigLiveState.emit(kLiveEnterFailed);
    return;
  }
  sigLiveState.emit(kLiveEntered);
}

void Audiowrapper::onMemberUpdate(const char* data) {
  if (!data) return;
  JZJsonRW json;
  if (!json.load(data, false)) return;
  std::wstring idText;
  if (!json.get("event_id", idText) || idText.empty()) return;
  int id = 0;
  if (!parseInt(idText, &id)) return;
  int kind = 0;
  switch (id) {
    case ITMG_EVENT_ID_USER_ENTER: kind = 1; break;
    case ITMG_EVENT_ID_USER_EXIT: kind = 2; break;
    case ITMG_EVENT_ID_USER_HAS_AUDIO: kind = 3; break;
    case ITMG_EVENT_ID_USER_NO_AUDIO: kind = 4; break;
    default: return;
  }
  std::vector<std::string> users;
  int count = json.getarraycount("user_list");
  for (int i = 0; i < count; ++i) {
    std::wstring user;
    if (!json.getarray("user_list", i, user, nullptr)) continue;
    users.push_back(JZ::text::toNarrowString(user.c_str(), -1, CP_UTF8));
  }
  sigMemberUpdate.emit(kind, users);
}

}  // namespace audio
}  // namespace VQ
