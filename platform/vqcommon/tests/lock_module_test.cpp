/*
 * Tests two wrappers. JZ::lock::CMutex creates named mutexes: a second Create under the same name
 * opens the existing object and leaves ERROR_ALREADY_EXISTS as the last error. JZ::sys::AutoModule
 * loads a DLL by bare name only from the calling program's folder, takes a full path as given,
 * refuses empty names and frees the library when destroyed. The module tests move the current
 * directory and restore it themselves.
 */
#include <gtest/gtest.h>

#include <thread>

#include "test_support.h"
#include "vqcommon/lock.h"
#include "vqcommon/sys.h"

namespace {

TEST(NamedMutex, SecondCreateOpensTheSameMutexAndSaysItExisted) {
  // The process id keeps parallel runs in other processes from sharing the mutex.
  std::wstring name = L"vqcommon-test-" + std::to_wstring(GetCurrentProcessId());
  JZ::lock::CMutex first, second;
  // Seeds the last error with an unrelated value so the following check reflects what Create left.
  SetLastError(12345);
  ASSERT_NE(first.Create(0, name.c_str(), nullptr, 0), 0);
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  ASSERT_NE(second.Create(0, name.c_str(), nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_NE(first.Get(), second.Get());
  // Both handles name one mutex: ownership through one is seen through the other.
  ASSERT_TRUE(first.Lock(0));
  DWORD rc = 0;
  // The wait runs on another thread because the owning thread would acquire the mutex again
  // instead of timing out.
  std::thread other([&] { rc = WaitForSingleObject(second.Get(), 0); });
  other.join();
  EXPECT_EQ(rc, static_cast<DWORD>(WAIT_TIMEOUT));
  first.Unlock();
}

TEST(NamedMutex, ClosingTheLastHandleEndsTheMutex) {
  std::wstring name = L"vqcommon-test-close-" + std::to_wstring(GetCurrentProcessId());
  {
    JZ::lock::CMutex m;
    // Created owned and closed at the end of the block; with no handle left, the next Create makes
    // a new mutex rather than opening this one.
    ASSERT_NE(m.Create(TRUE, name.c_str(), nullptr, 0), 0);
  }
  JZ::lock::CMutex again;
  ASSERT_NE(again.Create(0, name.c_str(), nullptr, 0), 0);
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
}

TEST(AutoModuleLoad, BareNameComesFromTheCallersFolder) {
  vqtest::TempDir elsewhere(L"vqcwd");
  wchar_t old[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, old);
  // The working folder becomes an empty temp folder, so the probe can only come from the program's
  // own folder.
  SetCurrentDirectoryW(elsewhere.path().c_str());
  {
    JZ::sys::AutoModule m(nullptr);
    ASSERT_NE(m.Load(L"vqcommon_probe.dll"), 0);
    typedef int (*Fn)();
    Fn fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(m.GetProc("vqcommon_probe_answer")));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(), 42);
  }
  // Once the AutoModule is destroyed, the DLL must no longer be loaded.
  EXPECT_EQ(GetModuleHandleW(L"vqcommon_probe.dll"), nullptr);  // freed with the object
  SetCurrentDirectoryW(old);
}

TEST(AutoModuleLoad, NeverLoadsFromTheWorkingFolder) {
  vqtest::TempDir elsewhere(L"vqcwd");
  std::wstring planted = elsewhere.file(L"vqcommon_planted.dll");
  // The probe is copied under a new name into the folder that becomes the working folder, so that
  // is the only place it exists.
  ASSERT_TRUE(CopyFileW((vqtest::ProgramFolder() + L"\\vqcommon_probe.dll").c_str(),
                        planted.c_str(), FALSE));
  wchar_t old[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, old);
  SetCurrentDirectoryW(elsewhere.path().c_str());
  // The plain loader would take it from the working folder...
  HMODULE plain = LoadLibraryW(L"vqcommon_planted.dll");
  ASSERT_NE(plain, nullptr);
  FreeLibrary(plain);
  // ...the module object does not.
  JZ::sys::AutoModule m(nullptr);
  // Load gives 0 and keeps no handle when the bare name exists only in the working folder.
  EXPECT_EQ(m.Load(L"vqcommon_planted.dll"), 0);
  EXPECT_EQ(m.Get(), nullptr);
  // A full path is taken as given.
  EXPECT_NE(m.Load(planted.c_str()), 0);
  // Releases the DLL before the temp folder holding it is removed at the end of the test.
  m.Free();
  SetCurrentDirectoryW(old);
}

TEST(AutoModuleLoad, RefusesEmptyNames) {
  JZ::sys::AutoModule m;
  EXPECT_EQ(m.Load(nullptr), 0);
  EXPECT_EQ(m.Load(L""), 0);
}

}  // namespace
