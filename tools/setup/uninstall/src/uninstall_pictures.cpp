/*
 * Sets up the uninstaller's pictures: a default font size of 12, the embedded pack registered once
 * per process through std::call_once, and the pack alias, assigned again on every call.
 */
#include "uninstall_pictures.h"

#include <mutex>

#include "qegui/QeFont.h"
#include "qegui/QeResourceLib.h"

// Drawn by tools/setup/uninstall/uninstall_art.py at build time.
extern const int uninstallPackCount;
extern const char* const uninstallPackNames[];
extern const unsigned int uninstallPackSizes[];
extern const unsigned char uninstallPackData[];

void prepareUninstallArt() {
  QeFont::setDefaultSize(12);
  static std::once_flag packed;
  std::call_once(packed, [] {
    registerEmbeddedPack(uninstallPackCount, uninstallPackNames, uninstallPackData,
                         uninstallPackSizes);
  });
  assignPackAlias(kUninstallPack);
}
