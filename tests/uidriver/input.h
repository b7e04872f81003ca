// Input posted to a top-level window of another process, as the user's keys and clicks arrive:
//
//   key <window> vk=N                 WM_KEYDOWN then WM_KEYUP of the virtual key
//   click-at <window> x=X y=Y         a left click at the screen point (where an accessible
//                                     element's location puts it): mouse move, button down, up
//
// <window> is chosen with title=, class=, hwnd= and pid=. Nothing waits for the window to
// handle the messages.
#pragma once

#include <nlohmann/json.hpp>

#include "args.h"

// True when the verb is one of the above; *answer is then its answer.
bool RunInput(const Command& c, nlohmann::json* answer);
