#include "SmallDialogs.h"

using namespace SOUI;

BOOL CCloseDlg::OnInitDialog(HWND, LPARAM) {
  quit_ = FindChildByName2<SCheckBox>(L"ctrlCheckClose");
  switch_ = FindChildByName2<SCheckBox>(L"ctrlSwitchUser");
  if (quit_) quit_->SetCheck(TRUE);
  return TRUE;
}

// The press unchecks the other box; the clicked box then toggles as a check box does.
void CCloseDlg::OnCloseDown(EventLButtonDown*) {
  if (switch_) switch_->SetCheck(FALSE);
}

void CCloseDlg::OnSwitchDown(EventLButtonDown*) {
  if (quit_) quit_->SetCheck(FALSE);
}

void CCloseDlg::OnOk() {
  if (!quit_ || !switch_) return;
  EndDialog(quit_->IsChecked() ? kQuit : kSwitchUser);
}
