/*
 * Checks how the uninstaller splits its command line and picks a run model from it: options match
 * only as whole tokens in their exact case, and the delete models need a -path naming a folder
 * that exists.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "setup/uninstall_control.h"
#include "test_util.h"

namespace {


TEST(SplitCommandLine, BlanksTabsLineEndsAndEqualsSeparateQuotesGroup) {
  // Blanks, tabs, CR, LF and '=' all part tokens; quotes group a path with blanks, an unclosed
  // quote is dropped with the rest still split at blanks, and an empty quoted pair gives an empty
  // token.
  struct { const wchar_t* in; std::vector<std::wstring> out; } cases[] = {
      {L"\"C:\\a b\\uninstall.exe\" -path \"D:\\x y\"",
       {L"C:\\a b\\uninstall.exe", L"-path", L"D:\\x y"}},
      {L"u.exe\t-path=D:\\x\r\n-delete", {L"u.exe", L"-path", L"D:\\x", L"-delete"}},
      {L"u.exe   ", {L"u.exe"}},
      {L"u.exe \"unclosed tail", {L"u.exe", L"unclosed", L"tail"}},
      {L"u.exe \"\"", {L"u.exe", L""}},
  };
  for (auto& c : cases) EXPECT_EQ(splitCommandLine(c.in), c.out) << utf8(c.in);
}

TEST(RunModel, WholeTokensWithCaseAndAnExistingPathAfterPathOption) {
  std::wstring existing = scratchFolder(L"run model a b");
  // Drops the trailing backslash, as the first stage passes the folder; the blanks in its name
  // test the quoting.
  existing.pop_back();
  const std::wstring missing = existing + L"\\missing";
  const std::wstring prog = L"\"C:\\Program Files\\ZAVire\\Tandrel\\uninstall.exe\" ";
  // A leading -silence gives 1 and no path even with delete options after it; -delete with the
  // folder gives 2, -silencedelete in either order 3, anything else 0.
  struct { std::wstring args; int model; std::wstring path; } cases[] = {
      {L"-silence", 1, L""},
      {L"-silence -delete -path \"" + existing + L"\"", 1, L""},
      {L"-delete -path \"" + existing + L"\"", 2, existing},
      {L"-delete -path=\"" + existing + L"\"", 2, existing},
      {L"-silencedelete -path \"" + existing + L"\"", 3, existing},
      {L"-path \"" + existing + L"\" -silencedelete", 3, existing},
      {L"-silencedelete", 0, L""},
      {L"-silencedelete -path \"" + missing + L"\"", 0, L""},
      {L"-delete -path", 0, L""},
      {L"-Silence", 0, L""},
      {L"-silencedeletes -path \"" + existing + L"\"", 0, L""},
      {L"", 0, L""},
  };
  for (auto& c : cases) {
    // Fresh for each case, so a path left by the case before cannot pass.
    std::wstring path;
    EXPECT_EQ(parseRunModel(prog + c.args, &path), c.model) << utf8(c.args);
    EXPECT_EQ(path, c.path) << utf8(c.args);
  }
}

}  // namespace
