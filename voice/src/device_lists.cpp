// Microphone and speaker lists: copied out of the SDK's entries into DeviceInfo values and
// emitted, empty when there is no context or no device.
#include "audiowrapper.h"

namespace VQ {
namespace audio {

namespace {

typedef int (ITMGAudioCtrl::*CountFn)();
typedef int (ITMGAudioCtrl::*ListFn)(TMGAudioDeviceInfo*, int);

std::vector<DeviceInfo> readDevices(ITMGAudioCtrl* audio, CountFn count, ListFn list) {
  std::vector<DeviceInfo> out;
  if (!audio) return out;
  int n = (audio->*count)();
  if (n <= 0) return out;
  // The SDK keeps the strings; the entry array is ours.
  std::vector<TMGAudioDeviceInfo> entries((size_t)n, TMGAudioDeviceInfo{nullptr, nullptr});
  int filled = (audio->*list)(entries.data(), n);
  if (filled > n) filled = n;
  for (int i = 0; i < filled; ++i) {
    DeviceInfo d;
    d.id = entries[(size_t)i].pDeviceID ? entries[(size_t)i].pDeviceID : "";
    d.name = entries[(size_t)i].pDeviceName ? entries[(size_t)i].pDeviceName : "";
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace

void Audiowrapper::getMicList() {
  sigMicList.emit(
      readDevices(audioCtrl(), &ITMGAudioCtrl::GetMicListCount, &ITMGAudioCtrl::GetMicList));
}

void Audiowrapper::getSpeakerList() {
  sigSpeakerList.emit(readDevices(audioCtrl(), &ITMGAudioCtrl::GetSpeakerListCount,
                                  &ITMGAudioCtrl::GetSpeakerList));
}

}  // namespace audio
}  // namespace VQ
