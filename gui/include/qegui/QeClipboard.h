// Plain text on the Windows clipboard, through a hidden window of its own (a subclassed
// "STATIC" window that also sits in the clipboard viewer chain and passes its messages on).
// One instance, created on first use; shutdown() leaves the chain and destroys the window
// (the application does this when it ends). GUI thread only.
#pragma once

#include "qegui/QeString.h"

class QeClipboard {
 public:
  static QeClipboard* instance();
  // Leaves the viewer chain and destroys the window; the next instance() makes a new one.
  static void shutdown();

  // Mode 0 writes the text as CF_UNICODETEXT (an empty text only empties the clipboard):
  // 0 on success, 1 when the clipboard could not be opened or written. Other modes: 0, nothing.
  int setText(const QeString& text, int mode = 0);
  // Mode 0: the clipboard's text (CF_UNICODETEXT, else CF_TEXT in the ANSI code page), empty
  // when there is none or the clipboard cannot be opened. Other modes: empty.
  QeString text(int mode = 0);

  // The text of a clipboard data block (an HGLOBAL) in CF_UNICODETEXT or CF_TEXT: up to its
  // first zero and never past the block's size (other programs' data need not end in a zero);
  // empty when the block cannot be locked.
  static QeString textOfBlock(void* block, unsigned format);

  void* window() const { return window_; }
  void* nextViewer() const { return nextViewer_; }

 private:
  QeClipboard();
  ~QeClipboard();
  friend class QeClipboardWindow;  // the window procedure
  void* window_ = nullptr;
  void* nextViewer_ = nullptr;
};
