// The per-user configuration store: narrow keys, wide values, kept in memory and written out
// by save() to "<per-user data folder>\<product>\config.ini" (UTF-8, one key=value a line).
// save() replaces the file atomically. All calls are thread-safe.
#pragma once

#include <string>

#include "vqcommon/export.h"

namespace JZ {
namespace cfg {

// The stored value of key, or def when it is not stored.
VQCOMMON_API std::wstring get(const char* key, const std::wstring& def = std::wstring());

// Stores value under key; an empty or null value removes the key. Keys must be non-empty and
// free of '=', '\r' and '\n' (others are ignored).
VQCOMMON_API void set(const char* key, const wchar_t* value);

// How long save() waits out another program's hold on the file it replaces: this many tries of
// the move, with a pause of kSaveInUsePauseMs before each but the first (about a second in all).
constexpr int kSaveInUseTries = 11;
constexpr DWORD kSaveInUsePauseMs = 100;

// Writes the store out. True when the file was replaced. On failure the old file stays as it
// was, no temporary file is left, the failure is logged with the system error, and the last
// error is that system error.
VQCOMMON_API bool save();

// ---- Switches for tests ------------------------------------------------------------------
// Folder of the store; null or empty goes back to the per-user default. The environment
// variable VQCOMMON_CFG_DIR sets the start value. Changing it drops the values in memory;
// the next access reads the store of the new folder.
VQCOMMON_API void SetStoreDirectory(const wchar_t* folder);
VQCOMMON_API std::wstring GetStorePath();

}  // namespace cfg
}  // namespace JZ
