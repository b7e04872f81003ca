/*
 * Shows the local and remote version, and on the update button hides them, shows the progress
 * animation and asks the login object to download. Results come back through the event bus: the
 * static handler receives the dialog as owner and either starts the ready installer and ends the
 * process, or posts a failure message that restores the version view. The listener is added in
 * OnInitDialog and removed once, guarded by listening_, from OnClose or the destructor.
 */
#include "UpdateProgram.h"

#include <winsock2.h>
#include <windows.h>

#include <cstdlib>

#include "FrameworkContext.h"
#include "LogStream.h"
#include "login/LoginNetwork.h"
#include "update/UpdateReport.h"
#include "event/DispatchEvent.h"
#include "event/EventNames.h"
#include "vqcommon/text.h"
#include "vqcommon/util.h"

using namespace SOUI;

namespace {
const wchar_t* const kVersionView[] = {L"ctrlTextNew", L"ctrlTextOld", L"ctrlTextLogo",
                                       L"ctrlTextFindNew", L"btnUpdate"};
}

CUpdateProgram::CUpdateProgram(int mode)
    : SHostDialog(L"LAYOUT:XML_UpdateProgramWnd"), mode_(mode) {}

CUpdateProgram::~CUpdateProgram() { removeListener(); }

BOOL CUpdateProgram::OnInitDialog(HWND, LPARAM) {
  SWindow* newText = FindChildByName(L"ctrlTextNew");
  SWindow* oldText = FindChildByName(L"ctrlTextOld");
  if (newText && oldText) {
    LoginLizard& login = LoginLizard::instance();
    oldText->SetWindowText(L"当前版本 " +
                           JZ::text::toWideString(login.getLocalVersion().c_str(), -1, CP_ACP));
    newText->SetWindowText(JZ::text::toWideString(login.getRemoteVersion().c_str(), -1, CP_ACP));
  }
  SWindow* gif = FindChildByName(L"ctrlGifUpdate");
  SWindow* progress = FindChildByName(L"ctrlTextUpdate");
  if (gif && progress) {
    // The progress controls start hidden and appear only after the update button is pressed.
    gif->SetVisible(FALSE, TRUE);
    progress->SetVisible(FALSE, TRUE);
  }
  FrameworkContext::instance().getEventBus()->addListener(EVENT_UPDATE_VERSION, OnUpdateEvent,
                                                          this);
  listening_ = true;
  return TRUE;
}

void CUpdateProgram::removeListener() {
  // OnClose and the destructor both call this; the flag stops the second call from removing again.
  if (!listening_) return;
  FrameworkContext::instance().getEventBus()->removeListener(EVENT_UPDATE_VERSION, this);
  listening_ = false;
}

void CUpdateProgram::showVersions(bool show) {
  for (const wchar_t* name : kVersionView) {
    SWindow* ctrl = FindChildByName(name);
    if (ctrl) ctrl->SetVisible(show ? TRUE : FALSE, TRUE);
  }
}

void CUpdateProgram::OnUpdate() {
  showVersions(false);
  // Both steps are posted and handled in order, so the progress view is drawn before startUpdate
  // runs.
  PostMessage(WM_UPDATE_PROGRESS, 0, 0);
  PostMessage(WM_UPDATE_START, 0, 0);
}

LRESULT CUpdateProgram::OnProgressView(UINT, WPARAM, LPARAM) {
  SWindow* gif = FindChildByName(L"ctrlGifUpdate");
  SWindow* progress = FindChildByName(L"ctrlTextUpdate");
  if (gif && progress) {
    gif->SetVisible(TRUE, TRUE);
    progress->SetVisible(TRUE, TRUE);
    Invalidate();
  }
  return 0;
}

LRESULT CUpdateProgram::OnStart(UINT, WPARAM, LPARAM) {
  LoginLizard::instance().startUpdate();
  return 0;
}

LRESULT CUpdateProgram::OnFailed(UINT, WPARAM, LPARAM) {
  showVersions(true);
  SWindow* gif = FindChildByName(L"ctrlGifUpdate");
  SWindow* progress = FindChildByName(L"ctrlTextUpdate");
  if (gif) gif->SetVisible(FALSE, TRUE);
  if (progress) progress->SetVisible(FALSE, TRUE);
  return 0;
}

void CUpdateProgram::OnClose() {
  // Both the close button and WM_CLOSE end up here, so in mode 1 neither closes the window.
  if (mode_ == 1) return;  // the mandatory update cannot be dismissed
  removeListener();
  EndDialog(0);
}

// On the download thread (or the UI thread when this run already holds the installer).
void CUpdateProgram::OnUpdateEvent(intptr_t value, void* owner) {
  CUpdateProgram* self = static_cast<CUpdateProgram*>(owner);
  const UpdateReport* report = reinterpret_cast<const UpdateReport*>(value);
  if (!report) return;
  // A FAILED report is posted to the window rather than handled here, since this may run on the
  // download thread.
  if (report->type == UpdateReport::READY) {
    if (JZ::util::RunApp(report->path.c_str())) {
      LOG_LINE(1) << L"update: installer started, client exits: " << report->path;
      // exit(0) ends the whole process from whichever thread raised the event, without ending the
      // dialog first.
      exit(0);
    }
    // Nothing is posted here, so the progress view stays up when the installer cannot be run.
    LOG_LINE(1) << L"update: installer could not be started: " << report->path;
  } else if (report->type == UpdateReport::FAILED) {
    ::PostMessageW(self->m_hWnd, WM_UPDATE_FAILED, static_cast<WPARAM>(report->percent), 0);
  }
}
