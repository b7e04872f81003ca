// Timing record of the login stages, reported on the bus by DataReporter.
#pragma once

#include <ctime>
#include <string>

struct ReportTimer {
  explicit ReportTimer(const std::string& stage) : name(stage) {}

  void start() { startMs = static_cast<double>(clock()); }
  void stop() { elapsed = static_cast<double>(clock()) - startMs; }

  std::string name;
  double startMs = 0;
  double elapsed = 0;
  int code = 0;
};

class DataReporter {
 public:
  // Fires "GLOBAL_MONITOR_DATAREPORTOR" with the record's address; valid during the fire only.
  void report(const ReportTimer& record);
};
