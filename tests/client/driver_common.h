// What the scenario drivers share: events printed to stdout as one JSON object a line, commands
// read from stdin (one a line) and handed to the UI thread's message loop.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <stdint.h>

#include <string>

namespace driver {

// text as a JSON string.
std::string quote(const std::string& text);

// Prints {"ev": ev, <fields>} where fields is already JSON ("" for none); any thread.
void emit(const std::string& ev, const std::string& fields = std::string());

// "name":value pairs of an event.
std::string field(const char* name, const std::string& value);
std::string field(const char* name, long long value);
std::string flag(const char* name, bool value);

// Bus listener printing {"ev": <owner as the event's name>, "value": value}.
void onValue(intptr_t value, void* owner);

// Splits "key=value" at the first '=' (no '=': the whole word is the key, the value empty).
void splitKeyValue(const std::string& kv, std::string* key, std::string* value);

// Takes "--tick-ms N" from the command line to the login tick's interval.
void applyTickOption(int argc, char** argv);

// Starts the thread that reads stdin and posts each line (a last "quit" at its end) to the
// calling thread, whose message queue must exist.
void startCommandReader();

// Runs the calling thread's message loop: each command line goes to command until it returns
// false; other thread messages go to threadMessage first (true: handled). Then prints "bye" and
// ends the process without tearing down, as the network library's threads may still be winding
// down.
[[noreturn]] void runMessageLoop(bool (*command)(const std::string& line),
                                 bool (*threadMessage)(const MSG& msg) = nullptr);

}  // namespace driver
