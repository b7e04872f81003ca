// The remembered password of the login window: protected with the Windows per-user data
// protection (DPAPI) and kept in the configuration store as hexadecimal text ("password") with
// its length in bytes ("Length"). Only the same Windows user on the same computer can read it
// back. Password bytes are the text in the ANSI code page, as the login sends them.
#pragma once

#include <string>

// Longest password that is remembered, in bytes.
const int kMaxSavedPasswordBytes = 128;

// Stores the password (the store is saved by the caller). A password that is empty or longer
// than kMaxSavedPasswordBytes, or that cannot be protected, removes the saved one instead.
// True when it was stored.
bool storeSavedPassword(const std::wstring& password);

// The saved password, or empty when none is saved or the saved value cannot be used: an old or
// damaged value, another user's, a blob or "Length" out of bounds. Such a value is removed from
// the store (and the store saved).
std::wstring loadSavedPassword();
