// The update window: the current and the new version, then the download and start of the new
// installer. Mode 0: offered (closable, result 0); mode 1: mandatory (cannot be dismissed).
#pragma once

#include <winsock2.h>  // before windows.h, which the toolkit's headers bring

#include <cstdint>

#include "Messages.h"
#include "soui/soui.h"

class CUpdateProgram : public SOUI::SHostDialog {
 public:
  explicit CUpdateProgram(int mode);
  ~CUpdateProgram() override;

 protected:
  BOOL OnInitDialog(HWND focus, LPARAM init);
  void OnUpdate();
  void OnClose();
  LRESULT OnFailed(UINT, WPARAM, LPARAM);
  LRESULT OnProgressView(UINT, WPARAM, LPARAM);
  LRESULT OnStart(UINT, WPARAM, LPARAM);

  EVENT_MAP_BEGIN()
    EVENT_NAME_COMMAND(L"btnUpdate", OnUpdate)
    EVENT_NAME_COMMAND(L"btn_close", OnClose)
  EVENT_MAP_END()

  BEGIN_MSG_MAP_EX(CUpdateProgram)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_CLOSE(OnClose)
    MESSAGE_HANDLER_EX(WM_UPDATE_FAILED, OnFailed)
    MESSAGE_HANDLER_EX(WM_UPDATE_PROGRESS, OnProgressView)
    MESSAGE_HANDLER_EX(WM_UPDATE_START, OnStart)
    CHAIN_MSG_MAP(SOUI::SHostDialog)
  END_MSG_MAP()

 private:
  static void OnUpdateEvent(intptr_t value, void* owner);
  void removeListener();
  void showVersions(bool show);

  int mode_;
  bool listening_ = false;
};
