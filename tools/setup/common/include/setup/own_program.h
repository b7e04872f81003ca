// Where the running setup program lies: the uninstaller finds the install folder it was started
// from, the folder it may stay current in while the install folder goes, and the file its
// temporary copy is made of.
#pragma once
#include <string>

// The running program's file as a full path; empty when the system cannot say whole.
std::wstring ownProgramPath();
// The folder of ownProgramPath with its trailing backslash; empty when unknown.
std::wstring ownProgramFolder();
