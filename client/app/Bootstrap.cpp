#include "Bootstrap.h"

#include <pugixml.hpp>

#include "FrameworkContext.h"
#include "login/LoginNetwork.h"
#include "NamedIds.h"
#include "room/RoomLizard.h"
#include "LogStream.h"
#include "log/WriteLog.h"
#include "../windows/LoginDlg.h"
#include "../windows/MainDlg.h"

using namespace SOUI;

CApplication::~CApplication() {}

int bootstrapApplication(HINSTANCE instance, HMODULE skin, int /*argc*/, char** /*argv*/,
                         CApplication** out) {
  if (!out || *out) return -1;

  SAutoRefPtr<IImgDecoderFactory> decoder;
  CreateImgDecoderFactory(&decoder, L"imgdecoder-gdip");
  SAutoRefPtr<IRenderFactory> render;
  CreateRenderFactory(&render);
  if (render) render->SetImgDecoderFactory(decoder);

  CApplication* app = new CApplication(render, instance, L"JZHOST");
  *out = app;
  app->InitXmlNamedID(kNamedIds, kNamedIdCount, TRUE);

  SAutoRefPtr<IResProvider> res;
  CreateResProvider(RES_PE, &res);
  res->Init(reinterpret_cast<WPARAM>(skin));
  app->AddResProvider(res);

  app->RegisterExtensions();

  SAutoRefPtr<IResProvider> defs;
  CreateResProvider(RES_PE, &defs);
  defs->Init(reinterpret_cast<WPARAM>(skin));
  app->InitUiDef(defs, L"uidef:xml_init");

  SAutoRefPtr<ITranslatorMgr> trans;
  CreateTranslatorMgr(&trans);
  app->SetTranslator(trans);
  pugi::xml_document doc;
  if (app->LoadXmlDocment(doc, L"lang_cn", L"translator")) {
    SAutoRefPtr<ITranslator> lang;
    trans->CreateTranslator(&lang);
    if (lang->Load(doc.child("language"))) trans->InstallTranslator(lang);
  }

  int result = runClient(app);
  // The providers, translator, render factory and decoder are released here (the smart
  // pointers); the application keeps its own references until the caller deletes it.
  return result;
}

int runClient(CApplication* app) {
  CMainDlg* mainDlg = new CMainDlg;
  LoginLizard::instance();
  RoomLizard::instance();
  FrameworkContext::instance().getLogSink()->setCallback(appLogCallback, app);

  CLoginDlg* loginDlg = new CLoginDlg(0, 0, 0, 0);
  INT_PTR code = loginDlg->DoModal(nullptr);
  // The client's log is all a user's report brings: say how the first window ended.
  if (code == -1)
    LOG_LINE(1) << "Login window not created, error "
                << static_cast<unsigned long>(::GetLastError());
  else
    LOG_LINE(1) << "Login window ended with " << static_cast<long long>(code);
  if (code != 1) {
    // Closed without a login (0), or the layout could not be built (-1).
    delete loginDlg;
    delete mainDlg;
    return 0;
  }

  mainDlg->Create(::GetActiveWindow());
  mainDlg->ModifyStyle(WS_CAPTION, 0);
  mainDlg->SendMessage(WM_INITDIALOG);
  mainDlg->CenterWindow();
  mainDlg->ShowWindow(SW_SHOWNORMAL);
  int result = app->Run(mainDlg->m_hWnd);
  delete loginDlg;
  delete mainDlg;
  return result;
}
