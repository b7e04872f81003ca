// Reading the version manifest {"version": "1.0.2.0", "force": "1"}.
#pragma once

#include <string>

struct ManifestResult {
  bool hasVersion = false;  // "version" present, not empty and digits-and-dots
  std::string version;      // UTF-8
  int updateMode = 0;       // 0 not newer than local, 1 offered, 2 forced
};

ManifestResult readManifest(const std::string& body, const std::string& localVersion);
