// Room settings, microphone and speaker switches, volumes and background music: each a call of
// the SDK's room, audio, effect or advance object while the object has a context.
#include "audiowrapper.h"

namespace VQ {
namespace audio {

// Does nothing without a context or when the SDK gives no room object; no result reaches the
// caller either way.
void Audiowrapper::changeGameAudioMode(int mode) {
  if (!context_) return;
  if (ITMGRoom* room = context_->GetRoom()) room->ChangeGameAudioMode(mode);
}

void Audiowrapper::changeRoomType(int roomType) {
  if (!context_) return;
  if (ITMGRoom* room = context_->GetRoom()) room->ChangeRoomType(roomType);
}

// Returns 0 both when there is no context and when the SDK answers 0, so the caller cannot tell
// the two apart.
int Audiowrapper::pauseAudio() {
  ITMGAudioCtrl* a = audioCtrl();
  return a ? a->PauseAudio() : 0;
}

int Audiowrapper::resumeAudio() {
  ITMGAudioCtrl* a = audioCtrl();
  return a ? a->ResumeAudio() : 0;
}

int Audiowrapper::enableLoopback(bool on) {
  ITMGAudioCtrl* a = audioCtrl();
  return a ? a->EnableLoopBack(on) : 0;
}

// Switches the capture device and then sending, always both and in that order; the SDK's two
// results are dropped.
void Audiowrapper::setMicEnabled(bool on) {
  ITMGAudioCtrl* a = audioCtrl();
  if (!a) return;
  a->EnableAudioCaptureDevice(on);
  a->EnableAudioSend(on);
}

// Unlike setMicEnabled, this is one SDK call whose result is passed back unchanged.
int Audiowrapper::enableMic(bool on) {
  ITMGAudioCtrl* a = audioCtrl();
  return a ? a->EnableMic(on) : 0;
}

// Goes through the process-wide advance instance rather than the context, yet still does nothing
// before initAudio or after uninitAudio.
void Audiowrapper::setMicDeviceVolume(int volume) {
  if (!context_) return;
  if (ITMGAdvance_Win* adv = ITMGAdvanceGetInstance()) adv->SetSystemMicVolume(volume);
}

int Audiowrapper::setMicVolume(int volume) {
  ITMGAudioCtrl* a = audioCtrl();
  return a ? a->SetMicVolume(volume) : 0;
}

int Audiowrapper::selectMic(const char* deviceId) {
  ITMGAudioCtrl* a = audioCtrl();
  return a ? a->SelectMic(deviceId) : 0;
}

// Mirrors setMicEnabled: the playback device first, then receiving.
void Audiowrapper::setSpeakerEnabled(bool on) {
  ITMGAudioCtrl* a = audioCtrl();
  if (!a) return;
  a->EnableAudioPlayDevice(on);
  a->EnableAudioRecv(on);
}

int Audiowrapper::enableSpeaker(bool on) {
  ITMGAudioCtrl* a = audioCtrl();
  return a ? a->EnableSpeaker(on) : 0;
}

void Audiowrapper::setSpeakerDeviceVolume(int volume) {
  if (!context_) return;
  if (ITMGAdvance_Win* adv = ITMGAdvanceGetInstance()) adv->SetSystemSpeakerVolume(volume);
}

int Audiowrapper::setSpeakerVolume(int volume) {
  ITMGAudioCtrl* a = audioCtrl();
  return a ? a->SetSpeakerVolume(volume) : 0;
}

int Audiowrapper::selectSpeaker(const char* deviceId) {
  ITMGAudioCtrl* a = audioCtrl();
  return a ? a->SelectSpeaker(deviceId) : 0;
}

// The arguments pass through unchanged; the end of playback arrives later as sigAccompanyFinished,
// from inside a poll.
int Audiowrapper::startAccompany(const char* filePath, bool loopBack, int loopCount, int msTime) {
  ITMGAudioEffectCtrl* e = effectCtrl();
  return e ? e->StartAccompany(filePath, loopBack, loopCount, msTime) : 0;
}

int Audiowrapper::stopAccompany(int duckerTime) {
  ITMGAudioEffectCtrl* e = effectCtrl();
  return e ? e->StopAccompany(duckerTime) : 0;
}

int Audiowrapper::pauseAccompany() {
  ITMGAudioEffectCtrl* e = effectCtrl();
  return e ? e->PauseAccompany() : 0;
}

int Audiowrapper::resumeAccompany() {
  ITMGAudioEffectCtrl* e = effectCtrl();
  return e ? e->ResumeAccompany() : 0;
}

int Audiowrapper::setAccompanyVolume(int volume) {
  ITMGAudioEffectCtrl* e = effectCtrl();
  return e ? e->SetAccompanyVolume(volume) : 0;
}

// Without a context this reads as 0, the same as a real volume of 0.
int Audiowrapper::getAccompanyVolume() {
  ITMGAudioEffectCtrl* e = effectCtrl();
  return e ? e->GetAccompanyVolume() : 0;
}

// Type values are the SDK's own and are not checked here; the SDK decides what an out-of-range
// value returns.
int Audiowrapper::setVoiceChangeType(int type) {
  ITMGAudioEffectCtrl* e = effectCtrl();
  return e ? e->SetVoiceType(type) : 0;
}

int Audiowrapper::setKaraokeType(int type) {
  ITMGAudioEffectCtrl* e = effectCtrl();
  return e ? e->SetKaraokeType(type) : 0;
}

}  // namespace audio
}  // namespace VQ
