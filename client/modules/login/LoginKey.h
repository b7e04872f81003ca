// Checks on what the form login's reply hands us.
#pragma once

#include <string>

// A login key goes into a header line ("...;X-Token:<key>"): only printable ASCII without ";",
// 1 to 256 characters.
bool isAcceptableLoginKey(const std::string& key);

// The reply's "code" as a decimal integer (optional minus sign, digits only, fits an int).
bool parseReplyCode(const std::wstring& text, int& code);
