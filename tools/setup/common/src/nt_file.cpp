/*
 * Wraps the native NtCreateFile, NtQueryDirectoryFile and NtSetInformationFile calls so that each
 * step names an item by a counted string relative to an open folder handle. openBelow is the only
 * opener, and it always adds FILE_OPEN_REPARSE_POINT, so a link is opened as itself. Each native
 * status goes through succeeded, which leaves a Win32 code in GetLastError on failure. Listings
 * run on a fresh handle from listingHandle, and rename and delete use the set-information classes
 * whose numbers the static_asserts pin.
 */
#include "nt_file.h"

#include <winternl.h>

#include <string.h>

#include "setup/setup_paths.h"

// The native parameter order is: handle, event, APC routine, APC context, status block, buffer,
// buffer length, information class, single-entry flag, name mask, restart flag.
extern "C" NTSTATUS NTAPI NtQueryDirectoryFile(HANDLE, HANDLE, PVOID, PVOID, PIO_STATUS_BLOCK,
                                               PVOID, ULONG, FILE_INFORMATION_CLASS, BOOLEAN,
                                               PUNICODE_STRING, BOOLEAN);

// The system takes an information class by its number: a header that numbered these two
// otherwise would hand a rename or a delete to another class.
static_assert(FileRenameInformation == 10, "FileRenameInformation is class 10");
static_assert(FileDispositionInformation == 13, "FileDispositionInformation is class 13");

namespace ntfile {
namespace {

const NTSTATUS kStatusNoMoreFiles = static_cast<NTSTATUS>(0x80000006);
const NTSTATUS kStatusNoSuchFile = static_cast<NTSTATUS>(0xC000000F);

// Success and informational statuses are non-negative as signed values, while warnings and errors
// are negative. So the no-more-files warning also counts as a failure here, which is why callers
// test for it before calling this.
bool succeeded(NTSTATUS status) {
  if (status >= 0) return true;
  SetLastError(RtlNtStatusToDosError(status));
  return false;
}

// A counted string over name's characters; false when it is too long for one.
bool countedName(const std::wstring& name, UNICODE_STRING* out) {
  // Length counts bytes and carries no terminator, so a 5-character name gives Length 10. The
  // limit keeps that byte count within the USHORT.
  if (name.size() > kLongestItemName) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  // The counted string borrows name's characters, so name must outlive every call that uses it.
  out->Buffer = const_cast<PWSTR>(name.c_str());
  out->Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  out->MaximumLength = out->Length;
  return true;
}

// The folder again, on a handle of its own: a listing keeps its name filter and its place per
// handle, so each listing starts on a new one.
HANDLE listingHandle(HANDLE folder) {
  // An empty name relative to folder opens the folder itself again.
  Opened again;
  if (!openBelow(folder, std::wstring(), FILE_LIST_DIRECTORY,
                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN,
                 FILE_DIRECTORY_FILE, nullptr, &again))
    return INVALID_HANDLE_VALUE;
  return again.handle;
}

}  // namespace

DWORD plainNameError(const std::wstring& name) {
  if (name.empty() || name == L"." || name == L"..") return ERROR_INVALID_NAME;
  if (name.size() > kLongestItemName) return ERROR_FILENAME_EXCED_RANGE;
  // Checking each character refuses ':' so a name cannot reach a stream, and refuses '*' and '?'
  // so it cannot act as a listing mask.
  for (wchar_t c : name)
    if (c < 32 || wcschr(L"\\/:*?\"<>|", c)) return ERROR_INVALID_NAME;
  return 0;
}

bool isPlainName(const std::wstring& name) { return plainNameError(name) == 0; }

bool openBelow(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG share,
               ULONG disposition, ULONG options, PSECURITY_DESCRIPTOR sd, Opened* out) {
  // out is reset first, so every failure leaves an invalid handle and created false.
  out->handle = INVALID_HANDLE_VALUE;
  out->created = false;
  UNICODE_STRING counted;
  if (!countedName(name, &counted)) return false;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &counted, OBJ_CASE_INSENSITIVE, folder, sd);
  IO_STATUS_BLOCK io = {};
  HANDLE h = nullptr;
  // SYNCHRONIZE is added because FILE_SYNCHRONOUS_IO_NONALERT needs it. Without it every open
  // would fail.
  const NTSTATUS status =
      NtCreateFile(&h, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL,
                   share, disposition,
                   options | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  if (!succeeded(status)) return false;
  out->handle = h;
  // With FILE_OPEN_IF, an item that already stood there reports something other than FILE_CREATED,
  // so created stays false.
  out->created = io.Information == FILE_CREATED;
  return true;
}

DWORD handleAttributes(HANDLE h) {
  FILE_ATTRIBUTE_TAG_INFO info = {};
  if (!GetFileInformationByHandleEx(h, FileAttributeTagInfo, &info, sizeof info))
    return INVALID_FILE_ATTRIBUTES;
  return info.FileAttributes;
}

bool identity(HANDLE h, ULONGLONG* volume, ULONGLONG* index) {
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!GetFileInformationByHandle(h, &info)) return false;
  *volume = info.dwVolumeSerialNumber;
  *index = (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

bool fileIndex(HANDLE h, ULONGLONG* index) {
  FILE_INTERNAL_INFORMATION info = {};
  IO_STATUS_BLOCK io = {};
  if (!succeeded(NtQueryInformationFile(h, &io, &info, sizeof info, FileInternalInformation)))
    return false;
  *index = static_cast<ULONGLONG>(info.IndexNumber.QuadPart);
  return true;
}

DWORD listedAttributes(HANDLE folder, const std::wstring& name) {
  if (const DWORD error = plainNameError(name)) {
    SetLastError(error);
    return INVALID_FILE_ATTRIBUTES;
  }
  UNICODE_STRING mask;
  if (!countedName(name, &mask)) return INVALID_FILE_ATTRIBUTES;
  HANDLE h = listingHandle(folder);
  if (h == INVALID_HANDLE_VALUE) return INVALID_FILE_ATTRIBUTES;
  // Because plainNameError already refused wildcards, the mask matches only name itself, without
  // regard to case. Single-entry and restart both set mean at most one entry comes back.
  alignas(8) char buffer[1024];
  IO_STATUS_BLOCK io = {};
  const NTSTATUS status = NtQueryDirectoryFile(h, nullptr, nullptr, nullptr, &io, buffer,
                                               sizeof buffer, FileDirectoryInformation, TRUE,
                                               &mask, TRUE);
  CloseHandle(h);
  // A missing name can come back as either status; both are reported as ERROR_FILE_NOT_FOUND.
  if (status == kStatusNoSuchFile || status == kStatusNoMoreFiles) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  if (!succeeded(status)) return INVALID_FILE_ATTRIBUTES;
  return reinterpret_cast<const FILE_DIRECTORY_INFORMATION*>(buffer)->FileAttributes;
}

bool listFolder(HANDLE folder, std::vector<Listed>* out) {
  HANDLE h = listingHandle(folder);
  if (h == INVALID_HANDLE_VALUE) return false;
  std::vector<char> buffer(64 * 1024);
  bool ok = true;
  // The first query restarts the scan, and later queries go on from where the handle stopped. Each
  // query fills the buffer with as many entries as fit.
  for (BOOLEAN restart = TRUE;; restart = FALSE) {
    IO_STATUS_BLOCK io = {};
    const NTSTATUS status =
        NtQueryDirectoryFile(h, nullptr, nullptr, nullptr, &io, buffer.data(),
                             static_cast<ULONG>(buffer.size()), FileDirectoryInformation, FALSE,
                             nullptr, restart);
    // No more files ends a scan that is done. No such file on the very first query means the
    // listing matched nothing.
    if (status == kStatusNoMoreFiles || (restart && status == kStatusNoSuchFile)) break;
    if (!succeeded(status)) {
      ok = false;
      break;
    }
    for (size_t at = 0;;) {
      const auto* entry = reinterpret_cast<const FILE_DIRECTORY_INFORMATION*>(&buffer[at]);
      std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") out->push_back({name, entry->FileAttributes});
      // Entries are chained by NextEntryOffset, and 0 marks the last entry in this buffer.
      if (!entry->NextEntryOffset) break;
      at += entry->NextEntryOffset;
    }
  }
  // The listing's error is kept across CloseHandle, which could otherwise overwrite it.
  const DWORD error = GetLastError();
  CloseHandle(h);
  SetLastError(error);
  return ok;
}

bool markForDeletion(HANDLE h) {
  FILE_DISPOSITION_INFORMATION dispose = {TRUE};
  IO_STATUS_BLOCK io = {};
  return succeeded(NtSetInformationFile(h, &io, &dispose, sizeof dispose,
                                        FileDispositionInformation));
}

bool renameInto(HANDLE item, HANDLE folder, const std::wstring& name, bool replace) {
  if (const DWORD error = plainNameError(name)) {
    SetLastError(error);
    return false;
  }
  const size_t bytes = name.size() * sizeof(wchar_t);
  // The struct already holds room for one name character, so the buffer keeps one spare character
  // beyond the name bytes, zeroed.
  std::vector<char> buffer(sizeof(FILE_RENAME_INFORMATION) + bytes, 0);
  auto* info = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
  info->ReplaceIfExists = replace ? TRUE : FALSE;
  // With RootDirectory set, the plain name is resolved inside folder, so the item can only land
  // directly in that folder.
  info->RootDirectory = folder;
  info->FileNameLength = static_cast<ULONG>(bytes);
  memcpy(info->FileName, name.c_str(), bytes);
  IO_STATUS_BLOCK io = {};
  return succeeded(NtSetInformationFile(item, &io, info, static_cast<ULONG>(buffer.size()),
                                        FileRenameInformation));
}

}  // namespace ntfile
