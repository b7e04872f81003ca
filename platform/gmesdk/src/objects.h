// The SDK's interface objects, one of each per process.
#pragma once

#include "gmesdk/gmesdk.h"

namespace gmesdk {

ITMGContext* contextObject();
ITMGRoom* roomObject();
ITMGAudioCtrl* audioCtrlObject();
ITMGAudioEffectCtrl* audioEffectCtrlObject();
ITMGPTT* pttObject();
ITMGAdvance_Win* advanceObject();

}  // namespace gmesdk
