/*
 * Covers several JZ::util and JZ::init services, each test setting and clearing any environment
 * variable it uses. It checks that RunApp starts programs by absolute path with quoting that
 * survives blanks, and that the machine id matches across processes and follows an override. It
 * also covers the millisecond wall clock, formatted debug output mirrored into a file, one-time
 * Winsock and OLE start-up, DPI awareness, and a message box whose strings are missing.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "test_support.h"
#include "vqcommon/init.h"
#include "vqcommon/util.h"

namespace {

TEST(RunApp, StartsTheProgramAtAPathWithBlanksAndNotTheDecoy) {
  vqtest::TempDir dir(L"vqrun");
  std::wstring marker = dir.file(L"marker.txt");
  std::wstring spaced = dir.file(L"my app");
  ASSERT_TRUE(CreateDirectoryW(spaced.c_str(), nullptr));
  std::wstring app = spaced + L"\\run me.exe";
  std::wstring decoy = dir.file(L"my.exe");  // what an unquoted "...\my app\run me.exe" starts
  std::wstring helper = vqtest::ProgramFolder() + L"\\vqcommon_marker_app.exe";
  ASSERT_TRUE(CopyFileW(helper.c_str(), app.c_str(), FALSE));
  ASSERT_TRUE(CopyFileW(helper.c_str(), decoy.c_str(), FALSE));
  // The helper appends a line to the file named here each time it runs, as the expected text
  // shows.
  SetEnvironmentVariableW(L"VQTEST_MARKER_FILE", marker.c_str());

  // RunAppWait is passed so both runs have ended before the marker file is read.
  EXPECT_NE(JZ::util::RunApp(app.c_str(), nullptr, nullptr, JZ::util::RunAppWait), 0);
  EXPECT_NE(JZ::util::RunApp(app.c_str(), L"--flag \"two words\"", nullptr, JZ::util::RunAppWait),
            0);
  SetEnvironmentVariableW(L"VQTEST_MARKER_FILE", nullptr);

  std::string text = vqtest::ReadFileBytes(marker);
  std::string appUtf8(app.begin(), app.end());  // the temp path is ASCII
  // One line per run: the program path, a tab, then the command line with the quoted path followed
  // by the arguments unchanged.
  std::string expected = appUtf8 + "\t\"" + appUtf8 + "\"\n" + appUtf8 + "\t\"" + appUtf8 +
                         "\" --flag \"two words\"\n";
  // Path comparison ignores case (Wine may report the short temp folder differently).
  EXPECT_EQ(CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, text.c_str(), -1, expected.c_str(),
                           -1),
            CSTR_EQUAL)
      << text;
  EXPECT_EQ(text.find("my.exe"), std::string::npos) << text;
}

TEST(RunApp, RefusesRelativeAndMissingPrograms) {
  // A bare name gives 0 even though a program of that name sits in the test program's folder.
  EXPECT_EQ(JZ::util::RunApp(L"vqcommon_marker_app.exe", nullptr, nullptr, 0), 0);
  EXPECT_EQ(JZ::util::RunApp(nullptr, nullptr, nullptr, 0), 0);
  vqtest::TempDir dir(L"vqrun");
  EXPECT_EQ(JZ::util::RunApp(dir.file(L"absent.exe").c_str(), nullptr, nullptr, 0), 0);
  // A path containing a double quote also gives 0.
  EXPECT_EQ(JZ::util::RunApp(L"C:\\a\"b.exe", nullptr, nullptr, 0), 0);
}

TEST(MachineId, IsTheSameInAnotherProcess) {
  unsigned int here = 0;
  ASSERT_TRUE(JZ::util::GetMachineId(here));
  vqtest::TempDir dir(L"vqid");
  std::wstring out = dir.file(L"id.txt");
  // The helper writes its own machine id to out; exit code 0 is required before comparing.
  ASSERT_EQ(vqtest::RunAndWait(vqtest::ProgramFolder() + L"\\vqcommon_test_helper.exe",
                               L"machine-id \"" + out + L"\""),
            0);
  EXPECT_EQ(vqtest::ReadFileBytes(out), std::to_string(here));
}

TEST(MachineId, EnvironmentOverrideForTests) {
  // 4000000000 is above the signed 32-bit range, so the override must be read as unsigned.
  SetEnvironmentVariableW(L"VQCOMMON_MACHINE_ID", L"4000000000");
  unsigned int id = 0;
  EXPECT_TRUE(JZ::util::GetMachineId(id));
  EXPECT_EQ(id, 4000000000u);
  SetEnvironmentVariableW(L"VQCOMMON_MACHINE_ID", nullptr);
}

TEST(TimeStamp, IsWallClockMilliseconds) {
  std::uint64_t ms = JZ::util::GetTimeStampMs();
  std::uint64_t sec = static_cast<std::uint64_t>(time(nullptr));
  // The two reads may be a loaded machine's seconds apart; seconds, ticks since start or
  // microseconds would be decades off.
  EXPECT_LE(ms / 1000 >= sec ? ms / 1000 - sec : sec - ms / 1000, 60u);
}

TEST(DebugOutput, FormatsAndMirrorsTheTextUnchanged) {
  vqtest::TempDir dir(L"vqdbg");
  std::wstring file = dir.file(L"debug.txt");
  SetEnvironmentVariableW(L"VQCOMMON_DEBUG_FILE", file.c_str());
  JZ::util::OutputDebugStringExA("OnRoomState nIndex: %d\r\n", 14);
  // The % signs inside the %s argument come out untouched, so the text is not formatted a second
  // time.
  JZ::util::OutputDebugStringExA("%s", "100% sure %d\r\n");
  std::string longText(5000, 'x');
  // 5000 characters come out as 4095, so each formatted message is cut at that length.
  JZ::util::OutputDebugStringExA("%s", longText.c_str());
  SetEnvironmentVariableW(L"VQCOMMON_DEBUG_FILE", nullptr);
  EXPECT_EQ(vqtest::ReadFileBytes(file),
            "OnRoomState nIndex: 14\r\n100% sure %d\r\n" + std::string(4095, 'x'));
}

TEST(ProcessInit, WinsockAndOleStartOnceForTheProcess) {
  JZ::init::WSA& wsa = JZ::init::WSA::Instance(2, 2);
  ASSERT_TRUE(wsa.ok());
  EXPECT_EQ(wsa.version(), MAKEWORD(2, 2));
  // A later call with other version numbers returns the same object started with 2.2.
  EXPECT_EQ(&JZ::init::WSA::Instance(1, 1), &wsa);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  EXPECT_NE(s, INVALID_SOCKET);
  closesocket(s);
  JZ::init::Ole& ole = JZ::init::Ole::Instance();
  EXPECT_TRUE(ole.ok());
  EXPECT_EQ(&JZ::init::Ole::Instance(), &ole);
}

TEST(Dpi, PerMonitorAwarenessIsAccepted) {
  EXPECT_TRUE(JZ::util::SetProcessDpiAwareness(2));
  // Asking again for a mode already set still succeeds, while 3 is refused.
  EXPECT_TRUE(JZ::util::SetProcessDpiAwareness(2));  // already set: still fine
  EXPECT_FALSE(JZ::util::SetProcessDpiAwareness(3));
}

TEST(SysMessageBox, MissingStringShowsNothing) {
  // The test program has no string table: no box may appear (it would block), result 0.
  EXPECT_EQ(JZ::util::SysMessageBox(nullptr, nullptr, 101, 102, MB_OK), 0);
}

}  // namespace
