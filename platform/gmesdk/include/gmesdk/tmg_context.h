// The SDK context: one per process. Init binds it to an application and a user; rooms are
// entered and left through it; events arrive through the delegate from inside Poll.
#pragma once

#include "tmg_audio_ctrl.h"
#include "tmg_audio_effect_ctrl.h"
#include "tmg_delegate.h"
#include "tmg_ptt.h"
#include "tmg_room.h"

class ITMGContext {
 public:
  // appId is the application identifier as decimal text, openId the user identifier.
  virtual int Init(const char* appId, const char* openId) = 0;
  // Leaves the room without an event and drops every event not yet delivered.
  virtual int Uninit() = 0;
  // Delivers the queued events to the delegate on the calling thread. The delegate may call any
  // operation of the SDK, Poll included, from inside an event.
  virtual void Poll() = 0;

  // One delegate per context; the last one set wins, null withdraws it.
  virtual int SetTMGDelegate(ITMGDelegate* delegate) = 0;
  virtual ITMGDelegate* GetTMGDelegate() = 0;
  virtual int SetAppVersion(const char* version) = 0;

  // The answer to an accepted entry arrives as ITMG_MAIN_EVENT_TYPE_ENTER_ROOM on a later Poll;
  // a non-zero result means the entry was refused before anything was sent.
  virtual int EnterRoom(const char* roomId, int roomType, const char* authBuffer, int len) = 0;
  virtual int EnterTeamRoom(const char* roomId, int roomType, const char* authBuffer, int len,
                            int teamId, int audioMode) = 0;
  virtual int ExitRoom() = 0;
  virtual bool IsRoomEntered() = 0;
  virtual int SetRecvMixStreamCount(int count) = 0;

  // The objects below live as long as the process.
  virtual ITMGRoom* GetRoom() = 0;
  virtual ITMGAudioCtrl* GetAudioCtrl() = 0;
  virtual ITMGAudioEffectCtrl* GetAudioEffectCtrl() = 0;
  virtual ITMGPTT* GetPTT() = 0;

 protected:
  ~ITMGContext() {}
};
