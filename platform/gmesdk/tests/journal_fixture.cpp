/*
 * Implements the journal fixture on the wide-character Win32 calls. Tests pass names, values and
 * paths as UTF-8, and they are widened before each API call. Every variable set and every file
 * named is recorded so that TearDown can undo them. The journal file is read back line by line as
 * JSON.
 */
#include "journal_fixture.h"

#include <windows.h>

#include <fstream>

namespace sdktest {

namespace {
// The first call measures the length including the terminator (because of the -1 length), the
// second converts, and the resize drops the terminator. For "ab", n is 3 and the result holds 2
// characters.
std::wstring widen(const char* s) {
  int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
  std::wstring w((size_t)n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s, -1, &w[0], n);
  w.resize((size_t)n - 1);
  return w;
}
}  // namespace

void JournalFixture::SetUp() {
  journalPath = tempPath("journal");
  setEnv("GMESDK_JOURNAL", journalPath.c_str());
}

void JournalFixture::TearDown() {
  // A null value removes a variable; a name set twice is simply removed twice.
  for (const std::string& n : envNames_) SetEnvironmentVariableW(widen(n.c_str()).c_str(), nullptr);
  for (const std::string& f : files_) DeleteFileW(widen(f.c_str()).c_str());
}

void JournalFixture::setEnv(const char* name, const char* value) {
  SetEnvironmentVariableW(widen(name).c_str(), value ? widen(value).c_str() : nullptr);
  envNames_.push_back(name);
}

std::string JournalFixture::tempPath(const char* stem) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  // The counter is static, so it is shared by all fixture instances and keeps names distinct
  // within one process; the process id in the name keeps runs apart.
  static int counter = 0;
  char name[128];
  snprintf(name, sizeof name, "%s-%s-%lu-%d.txt", filePrefix_, stem, GetCurrentProcessId(),
           ++counter);
  int n = WideCharToMultiByte(CP_UTF8, 0, dir, -1, nullptr, 0, nullptr, nullptr);
  std::string path((size_t)n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, dir, -1, &path[0], n, nullptr, nullptr);
  path.resize((size_t)n - 1);
  path += name;
  // Removes any file left under the same name, so each test starts without it.
  DeleteFileW(widen(path.c_str()).c_str());
  files_.push_back(path);
  return path;
}

std::vector<nlohmann::json> JournalFixture::journal() const {
  std::vector<nlohmann::json> lines;
  std::ifstream in(widen(journalPath.c_str()).c_str(), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // Parsing without exceptions gives a discarded value for a bad line; the expectation fails the
    // test, but the line is still returned.
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    EXPECT_TRUE(j.is_object()) << "journal line is not a JSON object: " << line;
    lines.push_back(j);
  }
  return lines;
}

std::vector<nlohmann::json> JournalFixture::journalOps(const std::string& op) const {
  std::vector<nlohmann::json> out;
  for (const auto& j : journal())
    if (j.value("op", "") == op) out.push_back(j);
  return out;
}

}  // namespace sdktest
