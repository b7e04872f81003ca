// The accessible tree of another process's window, read and driven the way assistive tools do
// (Active Accessibility: the window's client object and its children).
//
//   acc-tree <window> [depth=N]                 the tree below the window's client object
//   acc-get <window> name=N [index=K]           the K-th (0-based) element named N
//   acc-wait <window> name=N [index=K] [value=V] [enabled=0|1] [focused=0|1] [checked=0|1]
//            [timeout=ms]                       waits until such an element exists and matches
//   acc-wait-gone <window> name=N [timeout=ms]  waits until no element is named N
//   acc-do <window> name=N [index=K] [wait=ms]  its default action; the answer comes when the
//                                               action returns, or "pending" after wait= ms;
//                                               "programEnded" when the action ended its
//                                               program before that program answered
//   acc-set <window> name=N [index=K] value=V   sets its value
//
// <window> is chosen as for the other commands (title=, class=, hwnd=, pid=) or by root=R, the
// accessible name of the window's client object or of an element in the two levels below it
// (a window may carry its name on the background item that fills it). Elements are searched depth first in child
// order. An element reads {name, role, roleText, state, value, location [x, y, w, h],
// defaultAction, childCount, enabled, focused, focusable, and checked for check boxes}.
#pragma once

#include <nlohmann/json.hpp>

#include "args.h"

// True when the verb is one of the above; *answer is then its answer.
bool RunAccessible(const Command& c, nlohmann::json* answer);
