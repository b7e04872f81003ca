// ITMGAudioCtrl: device switches, volumes and device lists. Every switch and volume needs an
// initialised context; the device lists are there from the first use.
#include <algorithm>

#include "engine.h"
#include "journal.h"
#include "objects.h"

namespace gmesdk {

namespace {

using nlohmann::json;

// Under the engine lock, the flag is written only after Init has succeeded, so a refused call
// leaves it unchanged. The call and its result are journaled either way.
int setFlag(const char* op, bool Engine::*flag, bool on) {
  Locked e;
  int rc = e->initialised ? ITMG_OK : ITMG_ERR_NOT_INITIALISED;
  if (rc == ITMG_OK) (*e).*flag = on;
  journal(op, {{"enable", on}, {"result", rc}});
  return rc;
}

// Both flags change in one locked step, so EnableMic(false) clears captureOn and sendOn together,
// and a refused call changes neither.
int setPair(const char* op, bool Engine::*a, bool Engine::*b, bool on) {
  Locked e;
  int rc = e->initialised ? ITMG_OK : ITMG_ERR_NOT_INITIALISED;
  if (rc == ITMG_OK) (*e).*a = (*e).*b = on;
  journal(op, {{"enable", on}, {"result", rc}});
  return rc;
}

// Initialisation is checked before the range, so an uninitialised context reports
// ITMG_ERR_NOT_INITIALISED even for a bad volume. The range is inclusive: with max 200, 200 is
// stored, while -1 or 201 gives ITMG_ERR_INVALID_ARGUMENT and the field keeps its value.
int setVolume(const char* op, int Engine::*field, int volume, int max) {
  Locked e;
  int rc = !e->initialised                 ? ITMG_ERR_NOT_INITIALISED
           : volume < 0 || volume > max    ? ITMG_ERR_INVALID_ARGUMENT
                                           : ITMG_OK;
  if (rc == ITMG_OK) (*e).*field = volume;
  journal(op, {{"volume", volume}, {"result", rc}});
  return rc;
}

// No initialisation check here, so before Init this returns whatever the engine holds; the value
// itself is journaled as the result.
int getVolume(const char* op, int Engine::*field) {
  Locked e;
  int v = (*e).*field;
  journal(op, {{"result", v}});
  return v;
}

// ensureDevices runs before any check, so the lists exist from the first call. The checks run in
// order: initialised, a non-null and non-empty id, then an exact string match in the list. Only a
// full pass stores the id; a null id is journaled as "".
int select(const char* op, std::vector<Device> Engine::*list, std::string Engine::*selected,
           const char* id) {
  Locked e;
  ensureDevices(*e);
  const std::vector<Device>& devices = (*e).*list;
  int rc = ITMG_OK;
  if (!e->initialised) {
    rc = ITMG_ERR_NOT_INITIALISED;
  } else if (!id || !*id) {
    rc = ITMG_ERR_INVALID_ARGUMENT;
  } else if (std::none_of(devices.begin(), devices.end(),
                          [&](const Device& d) { return d.id == id; })) {
    rc = ITMG_ERR_NO_DEVICE;
  } else {
    (*e).*selected = id;
  }
  journal(op, {{"id", id ? id : ""}, {"result", rc}});
  return rc;
}

// Works without Init, because the list is built by ensureDevices.
int count(const char* op, std::vector<Device> Engine::*list) {
  Locked e;
  ensureDevices(*e);
  int n = (int)((*e).*list).size();
  journal(op, {{"result", n}});
  return n;
}

// The returned pointers point into the engine's Device strings and stay valid only while that
// vector is unchanged. With three devices and n = 2, two entries are filled and 2 is returned; a
// null out or n <= 0 fills nothing and returns 0.
int fill(const char* op, std::vector<Device> Engine::*list, TMGAudioDeviceInfo* out, int n) {
  Locked e;
  ensureDevices(*e);
  const std::vector<Device>& devices = (*e).*list;
  int filled = 0;
  if (out && n > 0) {
    for (const Device& d : devices) {
      if (filled == n) break;
      out[filled].pDeviceID = d.id.c_str();
      out[filled].pDeviceName = d.name.c_str();
      ++filled;
    }
  }
  journal(op, {{"count", n}, {"result", filled}});
  return filled;
}

// Holds no state: each method passes its journal name and an Engine member to a helper, so all
// state lives in Engine behind Locked.
class AudioCtrl final : public ITMGAudioCtrl {
 public:
  // Pause and resume are one flag, set to true and to false.
  int PauseAudio() override { return setFlag("PauseAudio", &Engine::audioPaused, true); }
  int ResumeAudio() override { return setFlag("ResumeAudio", &Engine::audioPaused, false); }
  int EnableLoopBack(bool on) override { return setFlag("EnableLoopBack", &Engine::loopback, on); }

  int EnableAudioCaptureDevice(bool on) override {
    return setFlag("EnableAudioCaptureDevice", &Engine::captureOn, on);
  }
  int EnableAudioSend(bool on) override { return setFlag("EnableAudioSend", &Engine::sendOn, on); }
  int EnableMic(bool on) override {
    return setPair("EnableMic", &Engine::captureOn, &Engine::sendOn, on);
  }
  int SetMicVolume(int v) override { return setVolume("SetMicVolume", &Engine::micVolume, v, 200); }
  int GetMicVolume() override { return getVolume("GetMicVolume", &Engine::micVolume); }
  int SelectMic(const char* id) override {
    return select("SelectMic", &Engine::mics, &Engine::selectedMic, id);
  }
  int GetMicListCount() override { return count("GetMicListCount", &Engine::mics); }
  int GetMicList(TMGAudioDeviceInfo* list, int n) override {
    return fill("GetMicList", &Engine::mics, list, n);
  }

  int EnableAudioPlayDevice(bool on) override {
    return setFlag("EnableAudioPlayDevice", &Engine::playOn, on);
  }
  int EnableAudioRecv(bool on) override { return setFlag("EnableAudioRecv", &Engine::recvOn, on); }
  int EnableSpeaker(bool on) override {
    return setPair("EnableSpeaker", &Engine::playOn, &Engine::recvOn, on);
  }
  int SetSpeakerVolume(int v) override {
    return setVolume("SetSpeakerVolume", &Engine::speakerVolume, v, 200);
  }
  int GetSpeakerVolume() override { return getVolume("GetSpeakerVolume", &Engine::speakerVolume); }
  int SelectSpeaker(const char* id) override {
    return select("SelectSpeaker", &Engine::speakers, &Engine::selectedSpeaker, id);
  }
  int GetSpeakerListCount() override { return count("GetSpeakerListCount", &Engine::speakers); }
  int GetSpeakerList(TMGAudioDeviceInfo* list, int n) override {
    return fill("GetSpeakerList", &Engine::speakers, list, n);
  }
};

// System mixer volumes take 0..100, while the SDK's own volumes take 0..200.
class Advance final : public ITMGAdvance_Win {
 public:
  int SetSystemMicVolume(int v) override {
    return setVolume("SetSystemMicVolume", &Engine::systemMicVolume, v, 100);
  }
  int GetSystemMicVolume() override {
    return getVolume("GetSystemMicVolume", &Engine::systemMicVolume);
  }
  int SetSystemSpeakerVolume(int v) override {
    return setVolume("SetSystemSpeakerVolume", &Engine::systemSpeakerVolume, v, 100);
  }
  int GetSystemSpeakerVolume() override {
    return getVolume("GetSystemSpeakerVolume", &Engine::systemSpeakerVolume);
  }
};

}  // namespace

// Created on the first call and never deleted, so the pointer stays valid for the life of the
// process; C++11 makes the static's first initialisation thread-safe.
ITMGAudioCtrl* audioCtrlObject() {
  static AudioCtrl* o = new AudioCtrl;
  return o;
}

ITMGAdvance_Win* advanceObject() {
  static Advance* o = new Advance;
  return o;
}

}  // namespace gmesdk
