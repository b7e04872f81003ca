// One diagnostic line: QeDebug() << "text" << value; the line is written when the statement ends,
// as "Debug: " + line to the standard wide output and as line + "\n" to the debugger output.
#pragma once

#include "qegui/QeString.h"

class QeDebug {
 public:
  QeDebug();
  ~QeDebug();
  QeDebug(const QeDebug&) = delete;
  QeDebug& operator=(const QeDebug&) = delete;

  QeDebug& operator<<(const char* text);  // widened byte by byte
  QeDebug& operator<<(const wchar_t* text);
  QeDebug& operator<<(const QeString& text);
  QeDebug& operator<<(int value);
  QeDebug& operator<<(unsigned value);
  QeDebug& operator<<(long long value);

  // Every finished line is also handed to the sink when one is set (tests and log capture).
  typedef void (*Sink)(const QeString& line);
  static Sink setSink(Sink sink);

 private:
  QeString line_;
};
