// Folder-level steps of the removal: which folder may be removed, ending the processes started
// from it, and deleting its tree.
#pragma once
#include <functional>
#include <string>
#include <vector>

// True when folder holds the product (its client program or the install manifest, as plain
// files) and is not a drive or share root. Only such a folder is emptied or has its processes
// ended: the folder may come from the command line or from wherever the uninstaller was copied.
bool isProductFolder(const std::wstring& folder);

// Ends every process (but this one) whose program file lies directly in folder (trailing
// backslash or not; sub-folders don't match): 500 ms to end by itself, then TerminateProcess.
// With programs given, only processes whose program file is folder + one of them (relative
// paths, any case) are ended. Returns how many were found.
int terminatePathProcesses(const std::wstring& folder,
                           const std::vector<std::wstring>* programs = nullptr);

// Deletes everything below folder, calling onFile with each file's path after its delete was
// tried. Links (junctions, symbolic links) are removed as links, never entered.
void deleteDirectoryTree(const std::wstring& folder,
                         const std::function<void(const std::wstring&)>& onFile);
