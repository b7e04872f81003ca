// Native stand-in: the fuzzed readers include this only ahead of windows.h.
#pragma once
#include <windows.h>
