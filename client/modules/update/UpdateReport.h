// What "PLATFORM_UPATE_VERSION" carries by address; valid during the fire only.
#pragma once

#include <string>

struct UpdateReport {
  enum { PROGRESS = 0, READY = 1, FAILED = 3 };
  std::wstring path;  // the installer's full path; empty for a failure
  int percent = 0;
  int type = PROGRESS;
};
