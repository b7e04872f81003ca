// Small fixtures shared by the vqcommon tests.
#pragma once

#include "vqcommon/export.h"

#include <string>

namespace vqtest {

// A fresh folder under the temporary folder, removed with everything in it at the end.
class TempDir {
 public:
  explicit TempDir(const wchar_t* tag = L"vqcommon");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::wstring& path() const { return path_; }
  std::wstring file(const std::wstring& name) const { return path_ + L"\\" + name; }

 private:
  std::wstring path_;
};

// The whole file as bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::wstring& path);
bool WriteFileBytes(const std::wstring& path, const std::string& data);
bool FileExists(const std::wstring& path);

// Folder of the running test program.
std::wstring ProgramFolder();

// Runs a program (full path, quoted command line) and waits for it; returns its exit code or
// -1 when it could not be started.
long RunAndWait(const std::wstring& exe, const std::wstring& args);

}  // namespace vqtest
