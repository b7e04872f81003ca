// Device lists: a built-in microphone and speaker pair (one name outside ASCII, to exercise the
// callers' text conversion), or the lists given by GMESDK_MICS and GMESDK_SPEAKERS as JSON
// arrays of [id, name] pairs, read again at every Init.
#include "engine.h"
#include "env.h"

#include <nlohmann/json.hpp>

namespace gmesdk {

namespace {

std::vector<Device> listFromEnv(const char* name, std::vector<Device> fallback) {
  std::string text;
  if (!envText(name, &text)) return fallback;
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_array()) return fallback;
  std::vector<Device> out;
  for (const auto& entry : j) {
    if (!entry.is_array() || entry.size() != 2 || !entry[0].is_string() || !entry[1].is_string())
      continue;
    Device d{entry[0].get<std::string>(), entry[1].get<std::string>()};
    if (!d.id.empty()) out.push_back(std::move(d));
  }
  return out;
}

}  // namespace

void loadDevices(Engine& e) {
  e.mics = listFromEnv("GMESDK_MICS", {{"mic-0", "Microphone A"},
                                       {"mic-1", "\xE9\xBA\xA6\xE5\x85\x8B\xE9\xA3\x8E B"}});
  e.speakers = listFromEnv("GMESDK_SPEAKERS",
                           {{"spk-0", "Speakers A"},
                            {"spk-1", "\xE6\x89\xAC\xE5\xA3\xB0\xE5\x99\xA8 B"}});
  e.selectedMic = e.mics.empty() ? std::string() : e.mics.front().id;
  e.selectedSpeaker = e.speakers.empty() ? std::string() : e.speakers.front().id;
  e.devicesLoaded = true;
}

void ensureDevices(Engine& e) {
  if (!e.devicesLoaded) loadDevices(e);
}

}  // namespace gmesdk
