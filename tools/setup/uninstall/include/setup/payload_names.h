// The names of the files the installer's payload puts into the install folder, taken at build
// time from the list the payload is packed from.
#pragma once
#include <string>
#include <vector>

const std::vector<std::wstring>& payloadFileNames();
