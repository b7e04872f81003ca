// ITMGPTT: the voice-message object; it keeps the room authentication buffer it is given.
#include "auth_buffer.h"
#include "engine.h"
#include "journal.h"
#include "objects.h"

namespace gmesdk {

namespace {

class Ptt final : public ITMGPTT {
 public:
  int ApplyPTTAuthbuffer(const char* buffer, int len) override {
    Locked e;
    int rc = !e->initialised              ? ITMG_ERR_NOT_INITIALISED
             : !buffer || len <= 0        ? ITMG_ERR_INVALID_ARGUMENT
                                          : ITMG_OK;
    if (rc == ITMG_OK) e->pttAuth.assign(buffer, (size_t)len);
    // The buffer is a credential: the journal shows what it names, never the buffer itself.
    nlohmann::json fields = {{"len", len}, {"result", rc}};
    AuthFields a;
    if (parseAuthBuffer(buffer, len, &a)) {
      fields["auth_app_id"] = a.appId;
      fields["auth_room"] = a.room;
      fields["auth_user"] = a.user;
    }
    journal("ApplyPTTAuthbuffer", fields);
    return rc;
  }
};

}  // namespace

ITMGPTT* pttObject() {
  static Ptt* o = new Ptt;
  return o;
}

}  // namespace gmesdk
