// Process-wide settings of every HTTP exchange.
#pragma once

#include <string>

namespace HttpSettings {

// A PEM file of trusted CA certificates (server.ini "caFile"). When set it REPLACES the system's
// trusted roots for every request, the API host and the update host alike: only certificates
// that chain to one of its CAs are accepted from then on. Empty: the system's trusted roots.
// The file is read here with the wide file API and handed to libcurl as a blob, so any folder
// name works. Verification of the peer and the host name is always on. False when the file
// cannot be read (the setting is then empty).
bool setCaFile(const std::wstring& path);
// The PEM text of the roots every request trusts: that file's, else the system's trusted root
// store exported as PEM. The chain is then always checked against an explicit set of roots,
// since a TLS layer left to itself may accept any certificate (Wine's does).
std::string caPem();

// An installer download that moves less than 1 byte a second for this many seconds ends as a
// failure (default 30).
void setLowSpeedTime(long seconds);
long lowSpeedTime();

}  // namespace HttpSettings
