// Window messages whose WPARAM/LPARAM carry heap objects from a worker thread to the GUI thread.
//
// The workers only ever post (the GUI thread may be waiting on them, so a send could deadlock).
// Ownership of the objects moves to the receiving window only when PostMessageW succeeds; when the
// post fails (the window is gone, the queue is full) they are freed here, so nothing leaks.
// The receiver takes them back with takePosted<T>() exactly once per message.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

namespace setup {

// Posts msg carrying w as WPARAM and l as LPARAM (either may be null). Returns false, after
// freeing both, when the message could not be posted.
template <class W, class L>
bool postOwned(HWND hwnd, UINT msg, std::unique_ptr<W> w, std::unique_ptr<L> l) {
  if (!PostMessageW(hwnd, msg, reinterpret_cast<WPARAM>(w.get()),
                    reinterpret_cast<LPARAM>(l.get())))
    return false;
  w.release();
  l.release();
  return true;
}

// Only a WPARAM payload.
template <class W>
bool postOwned(HWND hwnd, UINT msg, std::unique_ptr<W> w, LPARAM l = 0) {
  if (!PostMessageW(hwnd, msg, reinterpret_cast<WPARAM>(w.get()), l)) return false;
  w.release();
  return true;
}

// Takes back an object posted by postOwned; a null parameter gives an empty pointer.
template <class T>
std::unique_ptr<T> takePosted(UINT_PTR param) {
  return std::unique_ptr<T>(reinterpret_cast<T*>(param));
}

}  // namespace setup
