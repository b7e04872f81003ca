// The client's Winsock application category.
#pragma once
#include <string>

// WSCSetApplicationCategory(path, LSP_SYSTEM) from ws2_32 loaded at run time.
bool setWinsockCategory(const std::wstring& clientExe);
