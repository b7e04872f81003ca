// soui_testwin.exe: a small program with the test layout, driven by the UI driver's test.
// Every user action it sees is written into "textEcho"; the close button of the window (WM_CLOSE)
// ends it with exit code 3.
//
// soui_testwin.exe LAYOUT:NAME shows that layout of the skin package res.dll beside it instead
// (with its UI definitions and the "lang_cn" translator), for looking at the skin package.
#include <windows.h>

#include <string>

#include "soui/soui.h"

using namespace SOUI;

namespace {

// Dialog over the test layout that writes each handled action into "textEcho" so the driver can
// wait for it; the close message ends the modal loop with 3.
class EchoDlg : public SHostDialog {
 public:
  EchoDlg() : SHostDialog(L"LAYOUT:TEST_DIALOG") {}

 protected:
  void Echo(const std::wstring& s) { FindChildByName(L"textEcho")->SetWindowText(s); }
  void OnGo() { Echo(L"go:" + FindChildByName(L"editName")->GetWindowText()); }
  void OnAsk() {
    // MessageBoxW blocks inside this handler until the box is answered, and the returned button
    // value is echoed as "answer:<n>".
    int answer = MessageBoxW(m_hWnd, L"Proceed?", L"Question", MB_YESNO | MB_ICONQUESTION);
    Echo(L"answer:" + std::to_wstring(answer));
  }
  void OnSel(EventCBSelChange* e) { Echo(L"sel:" + std::to_wstring(e->nCurSel)); }
  void OnPos(EventSliderPos* e) { Echo(L"pos:" + std::to_wstring(e->nPos)); }
  // Handling WM_CLOSE here makes DoModal return 3, which wWinMain passes on as the exit code.
  void OnClose() { EndDialog(3); }

  EVENT_MAP_BEGIN()
    EVENT_NAME_COMMAND(L"btnGo", OnGo)
    EVENT_NAME_COMMAND(L"btnAsk", OnAsk)
    EVENT_NAME_HANDLER(L"comboPick", EventCBSelChange, OnSel)
    EVENT_NAME_HANDLER(L"sliderVol", EventSliderPos, OnPos)
  EVENT_MAP_END()

  BEGIN_MSG_MAP_EX(EchoDlg)
    MSG_WM_CLOSE(OnClose)
    CHAIN_MSG_MAP(SHostDialog)
  END_MSG_MAP()
};

class PreviewDlg : public SHostDialog {
 public:
  explicit PreviewDlg(const wchar_t* layout) : SHostDialog(layout) {}
};

// Shows a layout from res.dll beside the program and returns 2 when that library cannot be loaded,
// otherwise the dialog's result. The application lives in an inner scope so it and its resources
// are gone before the library is freed.
int Preview(HINSTANCE hInst, const wchar_t* layout) {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring dir(path, n);
  dir = dir.substr(0, dir.find_last_of(L'\\') + 1);
  HMODULE skin = LoadLibraryW((dir + L"res.dll").c_str());
  if (!skin) return 2;
  SAutoRefPtr<IImgDecoderFactory> decoder;
  SAutoRefPtr<IRenderFactory> render;
  CreateImgDecoderFactory(&decoder, L"imgdecoder-gdip");
  CreateRenderFactory(&render);
  render->SetImgDecoderFactory(decoder);
  int result;
  {
    SApplication app(render, hInst, L"JZHOST");
    SAutoRefPtr<IResProvider> res;
    CreateResProvider(RES_PE, &res);
    res->Init(reinterpret_cast<WPARAM>(skin));
    app.AddResProvider(res);
    app.RegisterExtensions();
    app.InitUiDef(res, L"uidef:xml_init");
    SAutoRefPtr<ITranslatorMgr> mgr;
    CreateTranslatorMgr(&mgr);
    app.SetTranslator(mgr);
    pugi::xml_document doc;
    SAutoRefPtr<ITranslator> lang;
    // The "lang_cn" translator is installed only when the document loads, a translator is created
    // and its "language" element loads; otherwise texts stay as written.
    if (app.LoadXmlDocment(doc, L"lang_cn", L"translator") && mgr->CreateTranslator(&lang) &&
        lang->Load(doc.child("language")))
      mgr->InstallTranslator(lang);
    PreviewDlg dlg(layout);
    result = static_cast<int>(dlg.DoModal());
  }
  FreeLibrary(skin);
  return result;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE hInst, HINSTANCE, PWSTR cmdLine, int) {
  // A command line starting with "LAYOUT:" is passed whole to Preview as the layout name.
  if (cmdLine && wcsncmp(cmdLine, L"LAYOUT:", 7) == 0) return Preview(hInst, cmdLine);
  SAutoRefPtr<IImgDecoderFactory> decoder;
  SAutoRefPtr<IRenderFactory> render;
  // Exit code 1 when either factory cannot be created.
  if (!CreateImgDecoderFactory(&decoder, L"imgdecoder-gdip") || !CreateRenderFactory(&render))
    return 1;
  render->SetImgDecoderFactory(decoder);
  int result;
  {
    SApplication app(render, hInst, L"JZHOST");
    SAutoRefPtr<IResProvider> res;
    CreateResProvider(RES_PE, &res);
    // The resources come from the program's own module.
    res->Init(reinterpret_cast<WPARAM>(hInst));
    app.AddResProvider(res);
    app.RegisterExtensions();
    app.InitUiDef(res, L"uidef:test_init");
    EchoDlg dlg;
    // The dialog's result, 3 after WM_CLOSE, becomes the process exit code.
    result = static_cast<int>(dlg.DoModal());
  }
  return result;
}
