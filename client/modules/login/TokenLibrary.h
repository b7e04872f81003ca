// The token library "live.dll", loaded from the client's own folder at each form login and
// unloaded again; it hands out the salt and the key string of the login form.
#pragma once

#include <string>

// Fills salt and key (empty when the library, a function or a text is missing).
void fetchLoginToken(std::string& salt, std::string& key);
