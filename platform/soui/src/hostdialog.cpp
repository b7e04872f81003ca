// Modal host dialog: its own message loop, which dispatches every message of the thread (the
// thread timers of the client and of the voice library included) until EndDialog.
#include "soui/app.h"
#include "soui/hostwnd.h"

namespace SOUI {

INT_PTR SHostDialog::DoModal(HWND owner) {
  if (!Create(owner)) return -1;
  ended_ = false;
  code_ = IDCANCEL;
  CenterWindow(owner);
  SendMessage(WM_INITDIALOG, 0, 0);
  bool disabledOwner = false;
  if (owner && ::IsWindowEnabled(owner)) {
    ::EnableWindow(owner, FALSE);
    disabledOwner = true;
  }
  if (!ended_ && IsWindow()) ShowWindow(SW_SHOWNORMAL);

  running_ = true;
  MSG msg;
  while (!ended_ && IsWindow()) {
    BOOL r = GetMessageW(&msg, nullptr, 0, 0);
    if (r <= 0) {
      // WM_QUIT belongs to the outer loop: end this one and pass it on.
      PostQuitMessage(r == 0 ? static_cast<int>(msg.wParam) : -1);
      break;
    }
    DispatchUiMessage(msg);
  }
  running_ = false;

  // The owner comes back before this window goes, so that it, not another program, is
  // activated.
  if (disabledOwner && ::IsWindow(owner)) ::EnableWindow(owner, TRUE);
  if (owner && ::IsWindow(owner) && IsWindow() && GetActiveWindow() == m_hWnd)
    ::SetActiveWindow(owner);
  DestroyWindow();
  return code_;
}

void SHostDialog::EndDialog(INT_PTR code) {
  code_ = code;
  ended_ = true;
  // Wakes the modal loop if it waits in GetMessage.
  if (IsWindow()) PostMessage(WM_NULL);
}

void SHostDialog::OnCommandDefault(SWindow* ctrl, UINT code) {
  int id = ctrl ? ctrl->GetID() : 0;
  if (id == IDOK || id == IDCANCEL) EndDialog(id);
}

LRESULT SHostDialog::DefHostProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CLOSE) {
    EndDialog(IDCANCEL);
    return 0;
  }
  return SHostWnd::DefHostProc(msg, wp, lp);
}

}  // namespace SOUI
