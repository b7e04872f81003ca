// Small process services: debug output, clock, machine id, DPI, message boxes, process start,
// video card.
#pragma once

#include <cstdint>

#include "vqcommon/export.h"

namespace JZ {
namespace util {

// printf-style text to the debugger output (cut at 4095 bytes). When the environment variable
// VQCOMMON_DEBUG_FILE names a file, the text is also appended to it.
VQCOMMON_API void OutputDebugStringExA(const char* format, ...)
    __attribute__((format(gnu_printf, 1, 2)));

// Milliseconds since 1970-01-01 UTC.
VQCOMMON_API std::uint64_t GetTimeStampMs();

// A 32-bit number identifying this computer, the same on every run (derived from the machine's
// installation GUID). The environment variable VQCOMMON_MACHINE_ID (decimal) overrides it.
VQCOMMON_API bool GetMachineId(unsigned int& id);

// 0 unaware, 1 system aware, 2 per-monitor aware. Uses shcore when present, else the older
// user32 switch. True when the process ends up with the requested awareness or already had one.
VQCOMMON_API bool SetProcessDpiAwareness(int value);

// Message box with text and caption from the string table of module (the process's program
// when null). Returns MessageBoxW's result, 0 when a string is missing.
VQCOMMON_API int SysMessageBox(HWND owner, HINSTANCE module, unsigned int textId,
                               unsigned int captionId, unsigned int flags);

enum RunAppFlags : unsigned int {
  RunAppWait = 1,  // wait until the started program has ended
};

// Starts the program at path (an absolute path; relative paths are refused), with the path
// itself as the application name and a command line of the quoted path followed by args.
// workDir null: the program's own folder. Returns non-zero when the program was started.
VQCOMMON_API int RunApp(const wchar_t* path, const wchar_t* args = nullptr,
                        const wchar_t* workDir = nullptr, unsigned int flags = 0);

}  // namespace util

namespace vc {

enum VideoCardType {
  VIDEO_CARD_UNKNOWN = 0,
  VIDEO_CARD_NVIDIA = 1,
  VIDEO_CARD_AMD = 2,
  VIDEO_CARD_INTEL = 3,
  VIDEO_CARD_OTHER = 4,
};

// Maker of the primary display adapter, from its PCI vendor id.
VQCOMMON_API VideoCardType GetVideoCardType();

}  // namespace vc
}  // namespace JZ
