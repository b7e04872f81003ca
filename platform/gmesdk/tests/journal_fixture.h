// Base of the fixtures that run the SDK with its journal: environment variables and temporary
// files that are undone after each test, and the journal read back as JSON lines.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace sdktest {

class JournalFixture : public ::testing::Test {
 protected:
  // Temporary files are named "<prefix>-<stem>-<process>-<n>.txt".
  explicit JournalFixture(const char* filePrefix) : filePrefix_(filePrefix) {}

  // Sets a fresh journal file into GMESDK_JOURNAL.
  void SetUp() override;
  // Removes the variables and the files.
  void TearDown() override;

  // Sets (or, with null, removes) a variable until the end of the test.
  void setEnv(const char* name, const char* utf8Value);
  // A fresh file name in the temporary folder (removed at the end of the test).
  std::string tempPath(const char* stem);
  // The journal's lines, parsed.
  std::vector<nlohmann::json> journal() const;
  std::vector<nlohmann::json> journalOps(const std::string& op) const;

  std::string journalPath;

 private:
  const char* filePrefix_;
  std::vector<std::string> envNames_;
  std::vector<std::string> files_;
};

}  // namespace sdktest
