// The desktop the driver is on, and the desktops other programs' windows are on.
//
//   desktops pid=N    the desktops the process's threads are on: for each, its name ("" once
//                     Wine has closed it: no program can open it by name again), whether it is
//                     the driver's own, its desktop window when known, and the process's
//                     top-level windows there (hidden ones too)
#pragma once

#include <nlohmann/json.hpp>

#include "args.h"

// Keeps the driver's desktop open for as long as the driver runs (see desktop.cpp). Called once,
// before the first command.
void HoldDesktop();

// True when the verb is the one above; *answer is then its answer.
bool RunDesktopCommand(const Command& c, nlohmann::json* answer);
