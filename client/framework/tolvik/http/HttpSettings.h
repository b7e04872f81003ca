// Process-wide settings of every HTTP exchange.
#pragma once

#include <string>

namespace HttpSettings {

// A PEM file of trusted CA certificates for every request (read here with the wide file API and
// handed to libcurl as a blob, so any folder name works). Empty: the system's trusted roots.
// Verification of the peer and the host name is always on. False when the file cannot be read
// (the setting is then empty).
bool setCaFile(const std::wstring& path);
// The PEM text of that file (empty when none is set).
std::string caPem();

// An installer download that moves less than 1 byte a second for this many seconds ends as a
// failure (default 30).
void setLowSpeedTime(long seconds);
long lowSpeedTime();

}  // namespace HttpSettings
