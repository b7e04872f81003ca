// Export macro of vqcommon.dll. Only what carries VQCOMMON_API leaves the DLL.
#pragma once

#ifdef VQCOMMON_BUILD
#define VQCOMMON_API __declspec(dllexport)
#else
#define VQCOMMON_API __declspec(dllimport)
#endif

// Windows headers in the order Winsock 2 needs (winsock2.h before windows.h).
#include <winsock2.h>
#include <windows.h>
