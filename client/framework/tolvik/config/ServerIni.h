// "server.ini" in the folder of the program file, section "Domain": the API base URL, the socket
// server and the server type, each replacing a built-in default when present and not empty.
// Paths and values are read with the wide APIs, so a folder outside the ANSI code page works.
#pragma once

#include <string>

// Reads section/key of server.ini into buffer (size characters, zeroed first); true when at
// least one character was read.
bool readServerIni(const wchar_t* section, const wchar_t* key, wchar_t* buffer, int size);

// Full path of server.ini (the folder of the process's program file).
std::wstring serverIniPath();

struct ServerConfig {
  std::string baseUrl;        // UTF-8
  std::string connectDomain;  // UTF-8
  int connectPort = 6666;
  int serverType = 1;
  std::wstring desc;
  // Our addition: a PEM file of trusted CAs ("caFile"; relative to the ini's folder). It
  // REPLACES the system's trusted roots for every request, the update host's included (see
  // HttpSettings::setCaFile); absent, the system's roots apply.
  std::wstring caFile;
};

// The built-in defaults overridden by server.ini.
ServerConfig loadServerConfig();

// Hands the configuration to the framework context, the RPC socket and the HTTP settings.
void applyServerConfig(const ServerConfig& config);
