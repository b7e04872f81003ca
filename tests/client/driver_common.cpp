/*
 * Gives the scenario drivers their shared input and output: a reader thread turns each stdin line
 * into a heap string posted to the UI thread, and runMessageLoop hands each one to the driver's
 * command function and then frees it. Events leave through emit, which writes each whole JSON line
 * under one mutex so lines from different threads never interleave.
 */
#include "driver_common.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>

#include "login/LoginNetwork.h"

namespace driver {

namespace {

const UINT WM_COMMAND_LINE = WM_APP + 1;
std::mutex g_out;

// The UI thread's id arrives packed into the thread parameter. Each line is posted as a new string
// that runMessageLoop deletes, and the end of input posts "quit" so the loop ends as if it had
// been typed.
DWORD WINAPI readCommands(void* param) {
  DWORD uiThread = static_cast<DWORD>(reinterpret_cast<uintptr_t>(param));
  std::string line;
  while (std::getline(std::cin, line)) {
    // Drops a Windows line ending, so "quit\r" still matches "quit".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    PostThreadMessageW(uiThread, WM_COMMAND_LINE, 0,
                       reinterpret_cast<LPARAM>(new std::string(line)));
  }
  PostThreadMessageW(uiThread, WM_COMMAND_LINE, 0,
                     reinterpret_cast<LPARAM>(new std::string("quit")));
  return 0;
}

}  // namespace

std::string quote(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char esc[8];
      snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

void emit(const std::string& ev, const std::string& fields) {
  std::lock_guard<std::mutex> lock(g_out);
  // With no fields the comma is left out, so emit("bye") prints {"ev":"bye"}.
  std::cout << "{\"ev\":" << quote(ev) << (fields.empty() ? "" : ",") << fields << "}"
            << std::endl;
}

std::string field(const char* name, const std::string& value) {
  return quote(name) + ":" + quote(value);
}
std::string field(const char* name, long long value) {
  return quote(name) + ":" + std::to_string(value);
}
std::string flag(const char* name, bool value) {
  return quote(name) + ":" + (value ? "true" : "false");
}

void onValue(intptr_t value, void* owner) {
  emit(static_cast<const char*>(owner), field("value", static_cast<long long>(value)));
}

void splitKeyValue(const std::string& kv, std::string* key, std::string* value) {
  size_t eq = kv.find('=');
  *key = kv.substr(0, eq);
  *value = eq == std::string::npos ? "" : kv.substr(eq + 1);
}

void applyTickOption(int argc, char** argv) {
  // The loop stops one short of argc, so the value after the flag always exists. A trailing
  // "--tick-ms" alone is ignored, and atoi turns a non-number into 0.
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--tick-ms") LoginNetwork::setTickInterval(atoi(argv[i + 1]));
}

void startCommandReader() {
  HANDLE reader =
      CreateThread(nullptr, 0, readCommands,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(GetCurrentThreadId())), 0,
                   nullptr);
  if (reader) CloseHandle(reader);
}

void runMessageLoop(bool (*command)(const std::string& line),
                    bool (*threadMessage)(const MSG& msg)) {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // Only window-less thread messages carry command lines, and the line is deleted even when
    // command returns false.
    if (msg.hwnd == nullptr && msg.message == WM_COMMAND_LINE) {
      std::string* line = reinterpret_cast<std::string*>(msg.lParam);
      bool go_on = command(*line);
      delete line;
      if (!go_on) break;
      continue;
    }
    if (msg.hwnd == nullptr && threadMessage != nullptr && threadMessage(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  emit("bye");
  fflush(stdout);
  ExitProcess(0);
}

}  // namespace driver
