// Process-wide settings of every HTTP exchange.
#pragma once

#include <string>

namespace HttpSettings {

// A PEM file of extra trusted CA certificates (libcurl's CURLOPT_CAINFO). Empty: the system's
// trusted roots only. Verification of the peer and the host name is always on.
void setCaFile(const std::string& path);
std::string caFile();

// An installer download that moves less than 1 byte a second for this many seconds ends as a
// failure (default 30).
void setLowSpeedTime(long seconds);
long lowSpeedTime();

}  // namespace HttpSettings
