// Interface ids of Active Accessibility, defined here: with mingw-w64's x86_64 import libraries
// IID_IAccessible from liboleacc is a code thunk, not the id, depending on the link order.
#pragma once

#include <windows.h>

extern const IID qeIidAccessible;
