// Maker of the primary display adapter.
#include <cwchar>

#include "internal.h"
#include "vqcommon/util.h"

namespace JZ {
namespace vc {

VideoCardType GetVideoCardType() {
  DISPLAY_DEVICEW dd;
  // Walks the adapters by index until the primary one. If none is marked primary, the enumeration
  // ends and the result is unknown.
  for (DWORD i = 0;; ++i) {
    ZeroMemory(&dd, sizeof dd);
    dd.cb = sizeof dd;
    if (!EnumDisplayDevicesW(nullptr, i, &dd, 0)) return VIDEO_CARD_UNKNOWN;
    if (dd.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) break;
  }
  // DeviceID looks like "PCI\VEN_10DE&DEV_1C82&...".
  const wchar_t* ven = wcsstr(dd.DeviceID, L"VEN_");
  if (ven == nullptr) return VIDEO_CARD_OTHER;
  // Reads the vendor number as hex right after "VEN_", stopping at the '&'. A number the switch
  // does not list gives VIDEO_CARD_OTHER.
  unsigned long id = wcstoul(ven + 4, nullptr, 16);
  switch (id) {
    case 0x10DE: return VIDEO_CARD_NVIDIA;
    case 0x1002:
    case 0x1022: return VIDEO_CARD_AMD;
    case 0x8086: return VIDEO_CARD_INTEL;
    default: return VIDEO_CARD_OTHER;
  }
}

}  // namespace vc
}  // namespace JZ
