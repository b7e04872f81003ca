// ITMGAudioEffectCtrl: background music and voice effects. The music is not decoded: a pass of
// the file lasts GMESDK_ACCOMPANY_MS milliseconds (default 3000), after which Poll reports the
// end once all passes have run.
#include "engine.h"
#include "env.h"
#include "journal.h"
#include "objects.h"

namespace gmesdk {

namespace {

using nlohmann::json;

// Pass length used when GMESDK_ACCOMPANY_MS is unset or not an int.
const int kDefaultPassMs = 3000;

int requireInit(Engine& e) { return e.initialised ? ITMG_OK : ITMG_ERR_NOT_INITIALISED; }

// Each method holds the engine lock for its whole body and journals every call with its result,
// failed ones included.
class AudioEffectCtrl final : public ITMGAudioEffectCtrl {
 public:
  // loopCount -1 plays without end, because the finish check skips negative counts, while 0 and
  // anything below -1 are rejected. msTime and loopBack are checked or journaled but not stored.
  // Starting again restarts timing from zero. With a 3000 ms pass and loopCount 2, the finish
  // event comes after 6000 ms of unpaused play.
  int StartAccompany(const char* path, bool loopBack, int loopCount, int msTime) override {
    Locked e;
    int rc = requireInit(*e);
    if (rc == ITMG_OK && (!path || !*path || loopCount == 0 || loopCount < -1 || msTime < 0))
      rc = ITMG_ERR_INVALID_ARGUMENT;
    if (rc == ITMG_OK) {
      DWORD attrs = GetFileAttributesW(widen(path).c_str());
      if (attrs == INVALID_FILE_ATTRIBUTES || (attrs & FILE_ATTRIBUTE_DIRECTORY)) rc = ITMG_ERR_FILE;
    }
    if (rc == ITMG_OK) {
      Accompaniment& a = e->accompany;
      a.playing = true;
      a.paused = false;
      a.path = path;
      a.loopCount = loopCount;
      // Read at each start, so a test can change it between starts; a negative value becomes 0,
      // and the music then ends at the next check.
      a.passMs = envInt("GMESDK_ACCOMPANY_MS", kDefaultPassMs);
      if (a.passMs < 0) a.passMs = 0;
      a.startedAt = GetTickCount64();
      a.playedMs = 0;
    }
    journal("StartAccompany", {{"path", path ? path : ""},
                               {"loopback", loopBack},
                               {"loop_count", loopCount},
                               {"ms_time", msTime},
                               {"result", rc}});
    return rc;
  }

  // Stopping queues no finish event; duckerTime is only journaled.
  int StopAccompany(int duckerTime) override {
    Locked e;
    int rc = requireInit(*e);
    if (rc == ITMG_OK) {
      e->accompany.playing = false;
      e->accompany.paused = false;
    }
    journal("StopAccompany", {{"ducker_time", duckerTime}, {"result", rc}});
    return rc;
  }

  // Banks the running stretch into playedMs. When nothing is playing or the music is already
  // paused, it does nothing and still returns OK.
  int PauseAccompany() override {
    Locked e;
    int rc = requireInit(*e);
    Accompaniment& a = e->accompany;
    if (rc == ITMG_OK && a.playing && !a.paused) {
      a.playedMs += GetTickCount64() - a.startedAt;
      a.paused = true;
    }
    journal("PauseAccompany", {{"result", rc}});
    return rc;
  }

  // A new stretch starts now, so paused time is never counted: 1000 ms played, then a 5 s pause
  // and a resume, still counts as 1000.
  int ResumeAccompany() override {
    Locked e;
    int rc = requireInit(*e);
    Accompaniment& a = e->accompany;
    if (rc == ITMG_OK && a.playing && a.paused) {
      a.startedAt = GetTickCount64();
      a.paused = false;
    }
    journal("ResumeAccompany", {{"result", rc}});
    return rc;
  }

  // Accepts 0 to 200. The volume outlasts Stop and session resets.
  int SetAccompanyVolume(int volume) override {
    Locked e;
    int rc = requireInit(*e);
    if (rc == ITMG_OK && (volume < 0 || volume > 200)) rc = ITMG_ERR_INVALID_ARGUMENT;
    if (rc == ITMG_OK) e->accompany.volume = volume;
    journal("SetAccompanyVolume", {{"volume", volume}, {"result", rc}});
    return rc;
  }

  // Returns the volume itself, not a status, and needs no Init.
  int GetAccompanyVolume() override {
    Locked e;
    int v = e->accompany.volume;
    journal("GetAccompanyVolume", {{"result", v}});
    return v;
  }

  int SetVoiceType(int type) override {
    Locked e;
    int rc = requireInit(*e);
    // Only the range is checked and the value stored.
    if (rc == ITMG_OK && (type < 0 || type > 16)) rc = ITMG_ERR_INVALID_ARGUMENT;
    if (rc == ITMG_OK) e->voiceType = type;
    journal("SetVoiceType", {{"type", type}, {"result", rc}});
    return rc;
  }

  int SetKaraokeType(int type) override {
    Locked e;
    int rc = requireInit(*e);
    if (rc == ITMG_OK && (type < 0 || type > 8)) rc = ITMG_ERR_INVALID_ARGUMENT;
    if (rc == ITMG_OK) e->karaokeType = type;
    journal("SetKaraokeType", {{"type", type}, {"result", rc}});
    return rc;
  }
};

}  // namespace

// One instance per process, never freed.
ITMGAudioEffectCtrl* audioEffectCtrlObject() {
  static AudioEffectCtrl* o = new AudioEffectCtrl;
  return o;
}

}  // namespace gmesdk
