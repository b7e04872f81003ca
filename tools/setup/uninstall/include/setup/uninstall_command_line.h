// The uninstaller's command line: its tokens and the run model they choose.
#pragma once
#include <string>
#include <vector>

enum UninstallRunModel {
  RM_WindowedFirst = 0,  // prompt, client check, copy started with "-delete"
  RM_SilentFirst = 1,    // "-silence": copy started with "-silencedelete" at once
  RM_WindowedDelete = 2, // "-delete -path <folder>": progress window, deletion, removals
  RM_SilentDelete = 3,   // "-silencedelete -path <folder>": deletion and removals, no window
};

// Blanks, tabs, line ends and "=" separate tokens; double quotes group one.
std::vector<std::wstring> splitCommandLine(const std::wstring& text);
// The run model of a whole command line (program path included); options are whole tokens
// matched with case. *path receives the existing folder after "-path" for models 2 and 3.
int parseRunModel(const std::wstring& commandLine, std::wstring* path);
