// The room object of the SDK context: settings of the room the context is in.
#pragma once

class ITMGRoom {
 public:
  virtual int ChangeGameAudioMode(int mode) = 0;
  virtual int ChangeRoomType(int roomType) = 0;

 protected:
  ~ITMGRoom() {}
};
