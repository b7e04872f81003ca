// 32-bit colour stored as the bytes red, green, blue, alpha; the default is opaque black.
#pragma once

#include <cstdint>

struct QeColor {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  QeColor() = default;
  QeColor(int red, int green, int blue, int alpha = 255)
      : r(static_cast<uint8_t>(red)), g(static_cast<uint8_t>(green)),
        b(static_cast<uint8_t>(blue)), a(static_cast<uint8_t>(alpha)) {}
  // The four bytes read as one little-endian word (opaque black is 0xFF000000).
  uint32_t rgbaWord() const {
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
  }
  // 0xAARRGGBB, the order GDI+ takes.
  uint32_t argb() const {
    return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
  }
  bool operator==(const QeColor& o) const { return rgbaWord() == o.rgbaWord(); }
  bool operator!=(const QeColor& o) const { return !(*this == o); }
};
