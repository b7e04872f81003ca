// The exported functions of the voice SDK.
#include <cstring>

#include "auth_buffer.h"
#include "engine.h"
#include "journal.h"
#include "objects.h"

extern "C" {

// Both return process-wide objects that are never freed, so a caller may keep the pointers.
GMESDK_API ITMGContext* ITMGContextGetInstance() { return gmesdk::contextObject(); }

GMESDK_API ITMGAdvance_Win* ITMGAdvanceGetInstance() { return gmesdk::advanceObject(); }

// Returns the length written, or 0 when an argument is null, no text was made, the buffer is null,
// or the buffer is too small. A NUL follows only when there is room: 40 bytes of text in a 40-byte
// buffer are left unterminated.
GMESDK_API int QAVSDK_AuthBuffer_GenAuthBuffer(unsigned int appId, const char* roomId,
                                               const char* openId, const char* key,
                                               unsigned char* buffer, unsigned int bufferLength) {
  // A buffer is valid for a day, enough for any one room entry.
  const int64_t kValidSeconds = 24 * 3600;
  std::string text;
  if (roomId && openId && key)
    text = gmesdk::makeAuthBuffer(appId, roomId, openId, key, gmesdk::unixNow() + kValidSeconds);
  int len = 0;
  if (!text.empty() && buffer && text.size() <= bufferLength) {
    memcpy(buffer, text.data(), text.size());
    if (text.size() < bufferLength) buffer[text.size()] = '\0';
    len = (int)text.size();
  }
  // The lock is taken only to serialise the journal write; building the buffer needs no shared
  // state.
  gmesdk::Locked e;
  gmesdk::journal("GenAuthBuffer", {{"app_id", appId},
                                    {"room", roomId ? roomId : ""},
                                    {"user", openId ? openId : ""},
                                    {"buffer_length", bufferLength},
                                    {"result", len}});
  return len;
}

// A null command becomes empty text, which fails to parse and returns ITMG_ERR_INVALID_ARGUMENT,
// and is still journaled.
GMESDK_API int GMESDK_Control(const char* command) {
  gmesdk::Locked e;
  return gmesdk::runControl(*e, command ? command : "");
}

}
