// An edit widget in a shown frame window, typed into with posted WM_CHAR and WM_KEYDOWN
// messages. Modifier keys come from a key-state table of the test (the framework's key-state
// query), so no real key state is needed; the clipboard is read and written with the raw Win32
// API to check what the widget put there.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "qegui/QeEvent.h"
#include "qegui/QeGraphicsEditText.h"
#include "qegui/QeSimpleEdit.h"
#include "qegui/QeTextDocument.h"
#include "widget_fixture.h"

class EditWindow : public WidgetWindow {
 protected:
  static inline bool keyDown_[256] = {};
  static short keyState(int vk) { return keyDown_[vk & 0xff] ? static_cast<short>(0x8000) : 0; }

  void SetUp() override {
    WidgetWindow::SetUp();
    for (bool& k : keyDown_) k = false;
    previousQuery = QeKeyEvent::setKeyStateQuery(&EditWindow::keyState);
    showWindow();
    edit = new QeLineEdit(window);
    edit->setGeometry(20, 20, 200, 23);
    edit->signalDispatch()->connect(QeTextEditEvent::staticMetaClass(), this,
                                    &EditWindow::edited);
    edit->setFocus();
  }
  void TearDown() override {
    QeKeyEvent::setKeyStateQuery(previousQuery);
    WidgetWindow::TearDown();
  }

  void edited(QeGraphicsItem*, QeEvent* e) {
    auto* t = static_cast<QeTextEditEvent*>(e);
    edits.emplace_back(t->change, static_cast<wchar_t>(t->character));
  }
  // Posted characters, each as one WM_CHAR.
  void type(const std::wstring& text) {
    for (wchar_t c : text) PostMessageW(hwnd, WM_CHAR, c, 1);
    settle();
  }
  // One posted key press with the given modifiers held (VK_SHIFT, VK_CONTROL, VK_MENU).
  void press(UINT vk, std::initializer_list<int> held = {}) {
    for (int m : held) keyDown_[m] = true;
    PostMessageW(hwnd, WM_KEYDOWN, vk, 1);
    settle();
    for (int m : held) keyDown_[m] = false;
  }
  std::wstring text() const {
    const QeString t = edit->text();
    return std::wstring(t.constData(), static_cast<size_t>(t.length()));
  }
  int cursor() const { return edit->document()->cursor().position(); }
  int anchor() const { return edit->document()->anchor().position(); }
  void select(int anchorAt, int cursorAt) {
    edit->document()->anchor().setPosition(anchorAt);
    edit->document()->cursor().setPosition(cursorAt);
  }
  // Width of a text in the edit's font.
  double widthOf(const wchar_t* s) const {
    return edit->document()->charFormat(0)->measure(QeString(s)).width;
  }

  QeKeyEvent::KeyStateQuery previousQuery = nullptr;
  QeLineEdit* edit = nullptr;
  std::vector<std::pair<int, wchar_t>> edits;  // (change, code unit) as published
};

// The clipboard through the raw Win32 API.
namespace rawclip {
inline bool put(UINT format, const void* bytes, size_t size) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  bool ok = false;
  if (void* p = block ? GlobalLock(block) : nullptr) {
    memcpy(p, bytes, size);
    GlobalUnlock(block);
    ok = SetClipboardData(format, block) != nullptr;
    if (!ok) GlobalFree(block);
  }
  CloseClipboard();
  return ok;
}
inline bool putText(const std::wstring& text) {
  return put(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}
// The CF_UNICODETEXT data, bounded by its block; "<none>" when there is none.
inline std::wstring text() {
  if (!OpenClipboard(nullptr)) return L"<closed>";
  std::wstring result = L"<none>";
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    const size_t units = GlobalSize(h) / sizeof(wchar_t);
    if (const wchar_t* p = static_cast<const wchar_t*>(GlobalLock(h))) {
      size_t n = 0;
      while (n < units && p[n]) ++n;
      result.assign(p, n);
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return result;
}
inline int formatCount() {
  if (!OpenClipboard(nullptr)) return -1;
  const int n = CountClipboardFormats();
  CloseClipboard();
  return n;
}
inline void clear() {
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
}
}  // namespace rawclip
