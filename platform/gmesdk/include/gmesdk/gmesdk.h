// The voice SDK's exported functions.
#pragma once

#include "tmg_advance.h"
#include "tmg_context.h"
#include "tmg_types.h"

extern "C" {

// The one context of the process.
GMESDK_API ITMGContext* ITMGContextGetInstance();

// The one advance object of the process.
GMESDK_API ITMGAdvance_Win* ITMGAdvanceGetInstance();

// Writes the room authentication buffer for (appId, roomId, openId) signed with the
// application's key into buffer and returns its length; 0 when an argument is missing or the
// buffer is too small. Layout: "GMEAUTH1|<appid>|<room>|<user>|<expiry>|<mac>", where expiry is
// Unix seconds and mac the lower-case hex HMAC-SHA256 under key of "<appid>|<room>|<user>|<expiry>".
GMESDK_API int QAVSDK_AuthBuffer_GenAuthBuffer(unsigned int appId, const char* roomId,
                                               const char* openId, const char* key,
                                               unsigned char* buffer, unsigned int bufferLength);

// Test hook: runs one control command (a JSON object, see the library's README) as if it had
// come from the room service or the device layer. Returns 0, or ITMG_ERR_INVALID_ARGUMENT.
GMESDK_API int GMESDK_Control(const char* command);

}
