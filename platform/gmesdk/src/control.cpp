// Control commands: what the room service and the device layer would do on their own, driven by
// a test. One JSON object per command:
//   {"cmd":"event","type":N,"data":<object, or text handed out as it stands>}
//   {"cmd":"member","event_id":N,"users":["id",...]}
//   {"cmd":"mic_added","id":"...","name":"..."}      {"cmd":"mic_removed","id":"..."}
//   {"cmd":"speaker_added","id":"...","name":"..."}  {"cmd":"speaker_removed","id":"..."}
//   {"cmd":"disconnect","result":N}   (room lost; default result 1001)
// They come through GMESDK_Control or, one per line, from the file named by GMESDK_CONTROL,
// which Poll reads and deletes (write it elsewhere and rename it into place).
#include <algorithm>

#include "engine.h"
#include "env.h"
#include "journal.h"

namespace gmesdk {

namespace {

using nlohmann::json;

// Serialises on one line without escaping non-ASCII; the replace handler turns invalid UTF-8 in
// strings into replacement characters instead of throwing, so text from a test can never abort a
// command.
std::string dumpJson(const json& j) {
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Gives an empty string both when the key is missing and when it holds a non-string, so callers
// cannot tell the two apart and treat empty as absent.
std::string stringField(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Leaves *out untouched on any failure, which is what lets a caller set a default first. A value
// such as 3000000000 is rejected rather than truncated.
bool intField(const json& j, const char* key, int* out) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return false;
  long long v = it->get<long long>();
  if (v < INT32_MIN || v > INT32_MAX) return false;
  *out = (int)v;
  return true;
}

// A duplicate id keeps the existing entry and its old name, but the new-device event is still
// queued with the name from this command.
int addDevice(Engine& e, std::vector<Device>& list, const json& cmd, int eventType) {
  Device d{stringField(cmd, "id"), stringField(cmd, "name")};
  if (d.id.empty()) return ITMG_ERR_INVALID_ARGUMENT;
  auto same = [&](const Device& x) { return x.id == d.id; };
  if (std::find_if(list.begin(), list.end(), same) == list.end()) list.push_back(d);
  queueEvent(e, eventType, dumpJson({{"device_id", d.id}, {"device_name", d.name}}));
  return ITMG_OK;
}

// An unknown id returns ITMG_ERR_NO_DEVICE and queues nothing. Removing the selected device moves
// the selection to the first remaining one: with mic-0 and mic-1 and mic-1 selected, removing
// mic-1 selects mic-0, and removing the last device leaves it empty.
int removeDevice(Engine& e, std::vector<Device>& list, std::string& selected, const json& cmd,
                 int eventType) {
  std::string id = stringField(cmd, "id");
  auto it = std::find_if(list.begin(), list.end(), [&](const Device& x) { return x.id == id; });
  if (it == list.end()) return ITMG_ERR_NO_DEVICE;
  // The name is copied before erase invalidates the iterator; the lost-device event still needs
  // it.
  std::string name = it->name;
  list.erase(it);
  if (selected == id) selected = list.empty() ? std::string() : list.front().id;
  queueEvent(e, eventType, dumpJson({{"device_id", id}, {"device_name", name}}));
  return ITMG_OK;
}

int run(Engine& e, const json& cmd) {
  std::string what = stringField(cmd, "cmd");
  // Device commands can run before any Init, so the lists are loaded on demand here rather than
  // left empty.
  ensureDevices(e);
  if (what == "event") {
    int type = 0;
    if (!intField(cmd, "type", &type)) return ITMG_ERR_INVALID_ARGUMENT;
    auto data = cmd.find("data");
    // A missing data field becomes an empty object. String data is passed through unparsed, so a
    // test can hand the delegate text that is not valid JSON.
    std::string text = data == cmd.end()   ? "{}"
                       : data->is_string() ? data->get<std::string>()
                                           : dumpJson(*data);
    queueEvent(e, type, text);
    return ITMG_OK;
  }
  if (what == "member") {
    int id = 0;
    auto users = cmd.find("users");
    // Only the shape is checked: users must be an array, but its elements are passed on as given.
    if (!intField(cmd, "event_id", &id) || users == cmd.end() || !users->is_array())
      return ITMG_ERR_INVALID_ARGUMENT;
    queueEvent(e, ITMG_MAIN_EVENT_TYPE_USER_UPDATE,
               dumpJson({{"event_id", id}, {"user_list", *users}}));
    return ITMG_OK;
  }
  if (what == "mic_added") return addDevice(e, e.mics, cmd, ITMG_MAIN_EVENT_TYPE_MIC_NEW_DEVICE);
  if (what == "mic_removed")
    return removeDevice(e, e.mics, e.selectedMic, cmd, ITMG_MAIN_EVENT_TYPE_MIC_LOST_DEVICE);
  if (what == "speaker_added")
    return addDevice(e, e.speakers, cmd, ITMG_MAIN_EVENT_TYPE_SPEAKER_NEW_DEVICE);
  if (what == "speaker_removed")
    return removeDevice(e, e.speakers, e.selectedSpeaker, cmd,
                        ITMG_MAIN_EVENT_TYPE_SPEAKER_LOST_DEVICE);
  if (what == "disconnect") {
    // Accepted while entering as well as entered; with no room there is nothing to lose.
    if (e.room == RoomState::kNone) return ITMG_ERR_WRONG_ROOM_STATE;
    int result = ITMG_ERR_ROOM_DISCONNECTED;
    intField(cmd, "result", &result);
    e.room = RoomState::kNone;
    e.roomId.clear();
    ++e.entry;  // an entry still being answered is lost with the connection
    // Capture and playback switches are left as they are; only sending and receiving end with the
    // room.
    e.sendOn = e.recvOn = false;
    queueEvent(e, ITMG_MAIN_EVENT_TYPE_ROOM_DISCONNECT,
               dumpJson({{"result", result}, {"error_info", "disconnected"}}));
    return ITMG_OK;
  }
  return ITMG_ERR_INVALID_ARGUMENT;
}

}  // namespace

// Parsing without exceptions yields a discarded value for bad text, which is not an object, so
// malformed input returns ITMG_ERR_INVALID_ARGUMENT. Every command is journaled with its raw text,
// rejected ones included.
int runControl(Engine& e, const std::string& command) {
  json cmd = json::parse(command, nullptr, false);
  int rc = cmd.is_object() ? run(e, cmd) : ITMG_ERR_INVALID_ARGUMENT;
  journal("Control", {{"command", command}, {"result", rc}});
  return rc;
}

void runControlFile(Engine& e) {
  std::string path;
  if (!envText("GMESDK_CONTROL", &path) || path.empty()) return;
  std::wstring wpath = widen(path);
  // Sharing only reads means the open fails while a writer still holds the file, so a half-written
  // file is left in place for a later call rather than being read.
  HANDLE f = CreateFileW(wpath.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  std::string text;
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0) text.append(buf, got);
  CloseHandle(f);
  // The file is deleted before any line runs, so its commands run at most once per file. A failing
  // command does not stop the lines after it, and results appear only in the journal.
  DeleteFileW(wpath.c_str());
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Strips the CR of CRLF files; blank lines are skipped.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) runControl(e, line);
    start = end + 1;
  }
}

}  // namespace gmesdk
