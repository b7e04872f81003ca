// The fuzz target's control over the stand-in file system: PathFileExistsW is true exactly for
// the paths added here.
#pragma once

#include <string>

void native_files_clear();
void native_files_add(const std::wstring& path);
