/*
 * Keeps one process-wide instance handle; before init or after term, instance() falls back to the
 * executable's module handle.
 */
#include "winbase/module.h"

namespace winbase {

namespace {
HINSTANCE g_instance = nullptr;
}  // namespace

void Module::init(HINSTANCE instance) {
  g_instance = instance ? instance : GetModuleHandleW(nullptr);
}

void Module::term() { g_instance = nullptr; }

HINSTANCE Module::instance() { return g_instance ? g_instance : GetModuleHandleW(nullptr); }

}  // namespace winbase
