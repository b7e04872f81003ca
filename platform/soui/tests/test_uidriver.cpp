// The UI driver finds, types, clicks, picks, slides, reads and answers message boxes in another
// process's toolkit window.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "process_start.h"
#include "test_support.h"

using nlohmann::json;

namespace {

// Result of a launch: the process and thread handles stay open for the caller to close; ok is
// false when the launch failed.
struct Proc {
  PROCESS_INFORMATION pi{};
  bool ok = false;
};

// Launches cmd with handle inheritance on; when either handle is given, the child's standard input
// and output go to them while standard error stays this process's.
Proc Start(const std::wstring& cmd, HANDLE in = nullptr, HANDLE out = nullptr) {
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  if (in || out) {
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  }
  Proc p;
  p.ok = testsupport::startProcess(nullptr, cmd, TRUE, &si, &p.pi) != 0;
  return p;
}

// Runs the driver with the commands on stdin; returns its answers, one JSON value per line.
std::vector<json> Drive(const std::string& script, DWORD* exitCode) {
  // Both pipes start inheritable so the child can use its ends; the parent's ends are then made
  // non-inheritable, otherwise the child would hold a copy of a write end and the ReadFile loop
  // would never see end of file.
  SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
  HANDLE inRead, inWrite, outRead, outWrite;
  CreatePipe(&inRead, &inWrite, &sa, 0);
  CreatePipe(&outRead, &outWrite, &sa, 0);
  SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  Proc p = Start(L"\"" + souitest::ProgramDir() + L"uidriver.exe\"", inRead, outWrite);
  // Closing the child's ends here makes the output pipe end as soon as the driver exits.
  CloseHandle(inRead);
  CloseHandle(outWrite);
  std::vector<json> answers;
  if (!p.ok) {
    CloseHandle(inWrite);
    CloseHandle(outRead);
    return answers;
  }
  DWORD written;
  WriteFile(inWrite, script.data(), static_cast<DWORD>(script.size()), &written, nullptr);
  // Closing stdin after the whole script gives the driver end of input.
  CloseHandle(inWrite);
  std::string out;
  char buf[4096];
  DWORD got;
  while (ReadFile(outRead, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
  CloseHandle(outRead);
  // The exit code is taken after waiting up to a minute for the driver to end.
  WaitForSingleObject(p.pi.hProcess, 60000);
  GetExitCodeProcess(p.pi.hProcess, exitCode);
  CloseHandle(p.pi.hProcess);
  CloseHandle(p.pi.hThread);
  // Splits on '\n'; empty lines are skipped, and a line that is not JSON becomes a discarded value
  // instead of throwing, so each non-empty line yields one entry.
  size_t start = 0;
  while (start < out.size()) {
    size_t nl = out.find('\n', start);
    std::string line = out.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!line.empty()) answers.push_back(json::parse(line, nullptr, false));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return answers;
}

// The entry with that name in the "controls" array of a controls answer, or null when none
// matches.
const json* Control(const json& controlsAnswer, const std::string& name) {
  for (auto& c : controlsAnswer["controls"])
    if (c["name"] == name) return &c;
  return nullptr;
}

TEST(UiDriverTest, FindsTypesClicksPicksSlidesAndAnswersInATestWindow) {
  Proc win = Start(L"\"" + souitest::ProgramDir() + L"soui_testwin.exe\"");
  ASSERT_TRUE(win.ok);
  // W picks the test window by layout name and process id for every command.
  const std::string W = "layout=TEST_DIALOG pid=" + std::to_string(win.pi.dwProcessId);
  std::string script =
      "wait-window " + W + " timeout=20000\n"
      "controls " + W + "\n"
      "type " + W + " name=editName text=\"h\xC3\xA9llo \xE4\xB8\x96\"\n"
      "click " + W + " name=btnGo\n"
      "wait-control " + W + " name=textEcho text=\"go:h\xC3\xA9llo \xE4\xB8\x96\"\n"
      "select " + W + " name=comboPick index=2\n"
      "wait-control " + W + " name=textEcho text=sel:2\n"
      "slide " + W + " name=sliderVol value=65\n"
      "wait-control " + W + " name=textEcho text=pos:65\n"
      "click " + W + " name=checkA\n"
      "wait-control " + W + " name=checkA checked=1\n"
      "get " + W + " name=comboPick\n"
      "click " + W + " name=btnAsk\n"
      "msgbox pid=" + std::to_string(win.pi.dwProcessId) + "\n"
      "answer pid=" + std::to_string(win.pi.dwProcessId) + " button=7\n"
      "wait-control " + W + " name=textEcho text=answer:7\n"
      "get " + W + " name=noSuchControl\n"
      "close " + W + "\n"
      "wait-gone " + W + "\n";
  DWORD driverExit = 0;
  std::vector<json> a = Drive(script, &driverExit);
  DWORD winExit = 0;
  WaitForSingleObject(win.pi.hProcess, 10000);
  GetExitCodeProcess(win.pi.hProcess, &winExit);
  if (winExit == STILL_ACTIVE) TerminateProcess(win.pi.hProcess, 1);
  CloseHandle(win.pi.hProcess);
  CloseHandle(win.pi.hThread);

  // One answer per script line, 19 in all; answer 16, the lookup of a control that does not exist,
  // is the only one expected to fail.
  ASSERT_EQ(a.size(), 19u);
  for (size_t i = 0; i < a.size(); i++) {
    if (i == 16) continue;  // the missing control
    EXPECT_TRUE(a[i].value("ok", false)) << i << ": " << a[i].dump();
  }
  EXPECT_EQ(a[0]["window"]["class"], "JZHOST");
  EXPECT_EQ(a[0]["window"]["title"], "soui test");

  // Answer 1 is the controls listing; these check the kind, password flag, visibility and skin it
  // reports.
  const json* secret = Control(a[1], "editSecret");
  ASSERT_NE(secret, nullptr);
  EXPECT_EQ((*secret)["kind"], "edit");
  EXPECT_TRUE((*secret)["password"].get<bool>());
  const json* gif = Control(a[1], "gifAnim");
  ASSERT_NE(gif, nullptr);
  EXPECT_EQ((*gif)["kind"], "gifplayer");
  const json* hidden = Control(a[1], "textHidden");
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE((*hidden)["visible"].get<bool>());
  const json* pic = Control(a[1], "imgPic");
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ((*pic)["skin"], "skin_test");

  // Answer 11 is the get of comboPick after index 2 was selected.
  EXPECT_EQ(a[11]["control"]["items"], json({"one", "two", "three"}));
  EXPECT_EQ(a[11]["control"]["selected"], 2);
  EXPECT_EQ(a[13]["msgbox"]["title"], "Question");
  EXPECT_EQ(a[13]["msgbox"]["text"], "Proceed?");
  EXPECT_EQ(a[13]["msgbox"]["buttons"].size(), 2u);
  EXPECT_FALSE(a[16].value("ok", true));
  EXPECT_EQ(a[16]["error"], "control not found: noSuchControl");
  // The driver exits with 1 because one command failed; the window exits with 3 because the close
  // command reached its WM_CLOSE handler.
  EXPECT_EQ(driverExit, 1u) << "one command failed";
  EXPECT_EQ(winExit, 3u);
}

TEST(UiDriverTest, ReportsMalformedCommandsAndMissingWindows) {
  DWORD exitCode = 0;
  std::vector<json> a = Drive(
      "frobnicate\n"
      "get name=x\n"
      "settext layout=NO_SUCH_LAYOUT name=x text=y\n"
      "wait-window layout=NO_SUCH_LAYOUT timeout=100\n"
      "type layout=X text=\"unterminated\n"
      "list\n",
      &exitCode);
  // Each bad or failing line still gets its own answer, and the driver goes on to the last
  // command.
  ASSERT_EQ(a.size(), 6u);
  EXPECT_EQ(a[0]["error"], "unknown command: frobnicate");
  EXPECT_EQ(a[1]["error"], "no window given (layout=, title=, class=, hwnd= or pid=)");
  EXPECT_EQ(a[2]["error"], "window not found");
  EXPECT_EQ(a[3]["error"], "timeout waiting for window");
  EXPECT_EQ(a[4]["error"], "unterminated quote");
  EXPECT_TRUE(a[5]["ok"].get<bool>());
  EXPECT_TRUE(a[5]["windows"].is_array());
  // A driver this test started is on the test's own desktop.
  char desktop[32];
  // The desktop is reported as the desktop window handle in lowercase hex with a 0x prefix,
  // rebuilt here the same way for comparison.
  snprintf(desktop, sizeof desktop, "0x%llx",
           static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(GetDesktopWindow())));
  EXPECT_EQ(a[5]["desktop"], desktop);
  EXPECT_EQ(exitCode, 1u);
}

}  // namespace
