// Exit codes of processes the driver did not start (a program's temporary copy, say):
//
//   hold-process pid=N                keeps a handle to the running process, so its exit code
//                                     stays readable after it ends
//   wait-exit pid=N [timeout=ms]      waits for a held process to end: {"exitCode": C}
#pragma once

#include <nlohmann/json.hpp>

#include "args.h"

// True when the verb is one of the above; *answer is then its answer.
bool RunProcessCommand(const Command& c, nlohmann::json* answer);
