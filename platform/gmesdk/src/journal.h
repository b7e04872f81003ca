// The call journal: one JSON object per line, appended to the file named by GMESDK_JOURNAL, so a
// test can see what the SDK's user asked for. Nothing is written when the variable is unset.
#pragma once

#include <nlohmann/json.hpp>

namespace gmesdk {

// Writes {"seq":n,"op":op, ...fields}. Serialised by the engine lock of the caller.
void journal(const char* op, nlohmann::json fields = nlohmann::json::object());

}  // namespace gmesdk
