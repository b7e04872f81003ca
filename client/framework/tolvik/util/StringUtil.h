// Text helpers: splitting, the client's own version and version comparison.
#pragma once

#include <string>
#include <vector>

// The maximal runs of characters not among delims, in order; empty runs are skipped.
std::vector<std::string> splitAnyOf(const std::string& text, const std::string& delims);

// Writes the client version (the build's TANDREL_CLIENT_VERSION, "1.0.1.3014" unless set
// otherwise; cut to size - 1 characters); 1, or 0 without a buffer. Defined in ClientVersion.cpp.
int getLocalVersion(char* buffer, int size);

// True for one to four dot-separated parts of 1 to 9 decimal digits ("1.0.2.0"). Only such text
// may become part of a file name or URL.
bool isVersionText(const std::string& text);

// Compares the parts of two versions as numbers, up to the smaller number of parts:
// 2 when first is older, 1 when first is newer, 0 when the compared parts are equal.
// A part that is not a number counts as 0 (callers check the text first with isVersionText).
int compareVersion(const std::string& first, const std::string& second);
