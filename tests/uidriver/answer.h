// The answer of a command that failed: {"ok": false, "error": why}.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

inline nlohmann::json Fail(const std::string& why) { return {{"ok", false}, {"error", why}}; }
