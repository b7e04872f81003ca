#include "app_selection.h"

#include "vqaudio_app_config.h"

namespace VQ {
namespace audio {

namespace {
// The pairs come from the build's settings (VQAUDIO_APP_ID_n / VQAUDIO_APP_KEY_n), so that no
// account key is written into the sources.
AppSelection g_current;
}  // namespace

void selectApplication(int selector) {
  g_current.id = selector == 1 ? VQAUDIO_APP_ID_1 : VQAUDIO_APP_ID_2;
  g_current.key = selector == 1 ? VQAUDIO_APP_KEY_1 : VQAUDIO_APP_KEY_2;
  g_current.idText = std::to_string(g_current.id);
}

const AppSelection& currentApplication() { return g_current; }

}  // namespace audio
}  // namespace VQ
