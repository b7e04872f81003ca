// Process-wide settings of the Windows audio system.
#pragma once

class ITMGAdvance_Win {
 public:
  // Volume of the selected device in the system mixer, 0..100.
  virtual int SetSystemMicVolume(int volume) = 0;
  virtual int GetSystemMicVolume() = 0;
  virtual int SetSystemSpeakerVolume(int volume) = 0;
  virtual int GetSystemSpeakerVolume() = 0;

 protected:
  ~ITMGAdvance_Win() {}
};
