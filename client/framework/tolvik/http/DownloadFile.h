// The file a download writes, trusted only for what this download put in it. create() removes
// whatever lies under the name and makes the file anew; while it is written no other handle may
// write, rename or delete it. seal() reopens it for reading, still refusing writers and
// deleters, and checks that it holds exactly the bytes written (a file swapped or changed in the
// moment between the two handles fails the check). A sealed file stays held, and so unchanged,
// until the object goes; a file not sealed is removed then.
#pragma once

#include <cstddef>
#include <string>

class DownloadFile {
 public:
  DownloadFile();
  ~DownloadFile();
  DownloadFile(const DownloadFile&) = delete;
  DownloadFile& operator=(const DownloadFile&) = delete;

  // False when the name cannot be freed or the file cannot be made.
  bool create(const std::wstring& path);
  bool write(const void* data, size_t length);
  // False when the file cannot be reopened or no longer holds what was written.
  bool seal();
  // Closes and removes the file (a sealed one too).
  void discard();

  bool isSealed() const { return sealed_; }
  const std::wstring& path() const { return path_; }
  unsigned long long size() const { return written_; }

 private:
  struct Digest;
  void close();

  void* handle_;
  std::wstring path_;
  unsigned long long written_ = 0;
  bool made_ = false;  // the file under path_ was made by create()
  bool sealed_ = false;
  Digest* digest_ = nullptr;
};
