// Folder-level steps of the removal: which folder may be removed, ending the processes started
// from it, and removing it once emptied (its tree is deleted by emptyDirectory,
// link_safe_files.h).
#pragma once
#include <string>
#include <vector>

// True when folder holds the product (its client program as a plain file, or the product's
// install record), is not a drive or share root, and is reached without a junction or symbolic
// link at it or above it. Only such a folder is emptied or has its processes ended: the folder
// may come from the command line or from wherever the uninstaller was copied.
bool isProductFolder(const std::wstring& folder);
// The same judgement with its reason, to tell the user: UR_Started for a product folder,
// UR_LinkToInstallFolder when the way to it stops at a junction or symbolic link, else
// UR_NotProductFolder (uninstall_refusal.h).
int productFolderState(const std::wstring& folder);
// Removes the emptied install folder through a held way of the folder above it: never through
// a link on that way, and a link at the folder itself goes as the link or stays, never its
// target. Logs a failure; true when the folder is gone.
bool removeInstallFolder(const std::wstring& folder);

// Ends every process (but this one) whose program file lies directly in folder (trailing
// backslash or not; sub-folders don't match): 500 ms to end by itself, then TerminateProcess.
// With programs given, only processes whose program file is folder + one of them (relative
// paths, any case) are ended. Returns how many were found.
int terminatePathProcesses(const std::wstring& folder,
                           const std::vector<std::wstring>* programs = nullptr);

