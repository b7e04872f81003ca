/*
 * Registers the installer's two embedded image packs and points the installer's pack alias at them
 * through assignPackAlias. Registration runs at most once per process, whatever the number of
 * calls.
 */
#include "setup_pictures.h"

#include <mutex>

#include "qegui/QeResourceLib.h"

// The packs, compiled in from tools/setup/res/pack (drawn by draw_setup_pack.py).
extern const int setupPackCount;
extern const char* const setupPackNames[];
extern const unsigned int setupPackSizes[];
extern const unsigned char setupPackData[];
extern const int setupPackZhCount;
extern const char* const setupPackZhNames[];
extern const unsigned int setupPackZhSizes[];
extern const unsigned char setupPackZhData[];

void registerSetupPacks() {
  // call_once also keeps two threads calling at the same time from registering either pack twice.
  static std::once_flag once;
  std::call_once(once, [] {
    registerEmbeddedPack(setupPackCount, setupPackNames, setupPackData, setupPackSizes);
    registerEmbeddedPack(setupPackZhCount, setupPackZhNames, setupPackZhData, setupPackZhSizes);
  });
}

void assignSetupAlias() { assignPackAlias(kSetupPack); }
