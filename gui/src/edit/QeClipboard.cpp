/*
 * Reads and writes plain text on the Windows clipboard through one lazily created QeClipboard.
 * That object owns a hidden STATIC window whose procedure is swapped for
 * QeClipboardWindow::procedure, and the window joins the clipboard viewer chain. setText and text
 * open the clipboard with that window. Writing always uses CF_UNICODETEXT, while reading falls
 * back to CF_TEXT. The helper functions copy a locked global block into a QeString, stopping at
 * its first zero or at its end. shutdown destroys the instance, which leaves the viewer chain
 * before its window goes.
 */
#include "qegui/QeClipboard.h"

#include <windows.h>

#include <atomic>
#include <vector>

namespace {
// The published instance: instance() fills it once and shutdown() empties it.
std::atomic<QeClipboard*> g_clipboard{nullptr};

QeString unicodeText(HANDLE data) {
  const SIZE_T bytes = GlobalSize(data);
  const wchar_t* p = static_cast<const wchar_t*>(GlobalLock(data));
  if (!p) return QeString(L"");
  // The count is bounded by the block size, so a block without a terminating zero still stops at
  // its end; an odd trailing byte is dropped by the division.
  const SIZE_T limit = bytes / sizeof(wchar_t);
  SIZE_T n = 0;
  while (n < limit && p[n] != 0) ++n;
  QeString text(p, static_cast<int>(n));
  GlobalUnlock(data);
  return text;
}

QeString ansiText(HANDLE data) {
  const SIZE_T bytes = GlobalSize(data);
  const char* p = static_cast<const char*>(GlobalLock(data));
  if (!p) return QeString(L"");
  SIZE_T n = 0;
  while (n < bytes && p[n] != 0) ++n;
  QeString text(L"");
  // The first call only measures the wide length in the system ANSI code page; zero bytes or a
  // failed conversion leave the result empty.
  const int wide = n ? MultiByteToWideChar(CP_ACP, 0, p, static_cast<int>(n), nullptr, 0) : 0;
  if (wide > 0) {
    std::vector<wchar_t> buffer(static_cast<size_t>(wide));
    MultiByteToWideChar(CP_ACP, 0, p, static_cast<int>(n), buffer.data(), wide);
    text = QeString(buffer.data(), wide);
  }
  GlobalUnlock(data);
  return text;
}
}  // namespace

// The hidden window's procedure: keeps the viewer chain intact, then the default handling.
class QeClipboardWindow {
 public:
  static LRESULT CALLBACK procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<QeClipboard*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self) {
      HWND next = static_cast<HWND>(self->nextViewer_);
      if (msg == WM_CHANGECBCHAIN) {
        // When the window leaving the chain is this window's successor, that window's own
        // successor (lParam) takes its place; otherwise the message is passed down the chain.
        if (reinterpret_cast<HWND>(wParam) == next)
          self->nextViewer_ = reinterpret_cast<HWND>(lParam);
        else if (next)
          SendMessageW(next, msg, wParam, lParam);
      } else if (msg == WM_DRAWCLIPBOARD && next) {
        SendMessageW(next, msg, wParam, lParam);
      }
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
};

QeString QeClipboard::textOfBlock(void* block, unsigned format) {
  if (!block) return QeString(L"");
  // Any format other than CF_UNICODETEXT is read as ANSI text.
  return format == CF_UNICODETEXT ? unicodeText(block) : ansiText(block);
}

QeClipboard* QeClipboard::instance() {
  QeClipboard* c = g_clipboard.load(std::memory_order_acquire);
  if (c) return c;
  // Losing the race costs one extra hidden window, which the delete below destroys again.
  QeClipboard* made = new QeClipboard();
  if (g_clipboard.compare_exchange_strong(c, made, std::memory_order_acq_rel)) return made;
  delete made;  // another thread published first
  return c;
}

void QeClipboard::shutdown() {
  // exchange leaves null behind, so a second shutdown deletes nothing.
  delete g_clipboard.exchange(nullptr, std::memory_order_acq_rel);
}

QeClipboard::QeClipboard() {
  HWND hwnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  window_ = hwnd;
  if (!hwnd) return;
  // The procedure finds the instance through GWLP_USERDATA; the destructor clears it before
  // destroying the window, so late messages see null.
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&QeClipboardWindow::procedure));
  // SetClipboardViewer returns the previous first viewer, which this window must forward chain
  // messages to.
  nextViewer_ = SetClipboardViewer(hwnd);
}

QeClipboard::~QeClipboard() {
  HWND hwnd = static_cast<HWND>(window_);
  if (!hwnd) return;
  // Leaving the chain explicitly: a viewer that just dies breaks notification for the others.
  ChangeClipboardChain(hwnd, static_cast<HWND>(nextViewer_));
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  DestroyWindow(hwnd);
}

int QeClipboard::setText(const QeString& text, int mode) {
  // Only mode 0 is served; any other mode does nothing and still returns 0.
  if (mode != 0) return 0;
  if (!OpenClipboard(static_cast<HWND>(window_))) return 1;
  // Because the clipboard is emptied before the length check, an empty string clears it and counts
  // as success.
  EmptyClipboard();
  const int n = text.length();
  if (n == 0) {
    CloseClipboard();
    return 0;
  }
  // Two bytes for each UTF-16 unit plus a terminating zero: 5 characters take 12 bytes.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(n) * 2 + 2);
  wchar_t* p = block ? static_cast<wchar_t*>(GlobalLock(block)) : nullptr;
  if (!p) {
    if (block) GlobalFree(block);
    CloseClipboard();
    return 1;
  }
  for (int i = 0; i < n; ++i) p[i] = text.at(i);
  p[n] = 0;
  GlobalUnlock(block);
  // On success the system owns the block; on failure it is still ours.
  if (!SetClipboardData(CF_UNICODETEXT, block)) {
    GlobalFree(block);
    CloseClipboard();
    return 1;
  }
  CloseClipboard();
  return 0;
}

QeString QeClipboard::text(int mode) {
  if (mode != 0) return QeString(L"");
  if (!OpenClipboard(static_cast<HWND>(window_))) return QeString(L"");
  // Unicode text is preferred; CF_TEXT is read only when no CF_UNICODETEXT data is present.
  QeString result(L"");
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT))
    result = textOfBlock(data, CF_UNICODETEXT);
  else if (HANDLE ansi = GetClipboardData(CF_TEXT))
    result = textOfBlock(ansi, CF_TEXT);
  CloseClipboard();
  return result;
}
