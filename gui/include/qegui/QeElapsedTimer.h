// Millisecond clock from the system tick count (64-bit where the system has it, else the 32-bit
// count extended across its wrap-arounds).
#pragma once

#include <cstdint>
#include <limits>

class QeElapsedTimer {
 public:
  static constexpr int64_t kInvalid = std::numeric_limits<int64_t>::min();
  void start();
  void invalidate() { start_ = reserved_ = kInvalid; }
  bool isValid() const { return start_ != kInvalid && reserved_ != kInvalid; }
  int64_t elapsed() const { return now() - start_; }
  static int64_t now();

 private:
  int64_t start_ = kInvalid;
  int64_t reserved_ = kInvalid;
};
