// The millisecond clock that drives KCP timing: wall-clock seconds anchored once, then advanced
// by the performance counter, truncated to 32 bits (KCP compares times with wrap-around).
#pragma once

#include <stdint.h>

namespace JZ {
namespace network {

uint32_t kcp_clock_ms();

}  // namespace network
}  // namespace JZ
