// Audio-effect control of the SDK context: background music (accompaniment) and voice effects.
#pragma once

class ITMGAudioEffectCtrl {
 public:
  // Plays the file at filePath (UTF-8) into the room, and to the local speaker when loopBack is
  // set, loopCount times (-1: until stopped). msTime is the fade-in time at the start.
  virtual int StartAccompany(const char* filePath, bool loopBack, int loopCount, int msTime) = 0;
  virtual int StopAccompany(int duckerTime) = 0;
  virtual int PauseAccompany() = 0;
  virtual int ResumeAccompany() = 0;
  virtual int SetAccompanyVolume(int volume) = 0;  // 0..200
  virtual int GetAccompanyVolume() = 0;
  virtual int SetVoiceType(int type) = 0;    // 0 (none) .. 16
  virtual int SetKaraokeType(int type) = 0;  // 0 (none) .. 8

 protected:
  ~ITMGAudioEffectCtrl() {}
};
