// The voice service application in force for the whole process: identifier (number and decimal
// text) and authentication key. Every initAudio chooses one of the two configured pairs.
#pragma once

#include <cstdint>
#include <string>

namespace VQ {
namespace audio {

struct AppSelection {
  uint32_t id = 0;
  std::string idText;
  std::string key;
};

// selector 1: the first configured pair; any other value: the second.
void selectApplication(int selector);
const AppSelection& currentApplication();

}  // namespace audio
}  // namespace VQ
