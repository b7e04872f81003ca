// The installer's command line: the install model it chooses and the folder a silent run names.
#pragma once
#include <string>

// Install models of the command line.
enum { IM_Normal = 0, IM_Silent = 1 };

// The model of a whole command line (program path included): "-silence" as a whole token, with
// case, makes it silent; *path then receives the token after it (empty when it is the last).
int parseInstallModel(const std::wstring& commandLine, std::wstring* path);
