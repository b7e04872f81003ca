// soui_testwin.exe: a small program with the test layout, driven by the UI driver's test.
// Every user action it sees is written into "textEcho"; the close button of the window (WM_CLOSE)
// ends it with exit code 3.
#include <windows.h>

#include <string>

#include "soui/soui.h"

using namespace SOUI;

namespace {

class EchoDlg : public SHostDialog {
 public:
  EchoDlg() : SHostDialog(L"LAYOUT:TEST_DIALOG") {}

 protected:
  void Echo(const std::wstring& s) { FindChildByName(L"textEcho")->SetWindowText(s); }
  void OnGo() { Echo(L"go:" + FindChildByName(L"editName")->GetWindowText()); }
  void OnAsk() {
    int answer = MessageBoxW(m_hWnd, L"Proceed?", L"Question", MB_YESNO | MB_ICONQUESTION);
    Echo(L"answer:" + std::to_wstring(answer));
  }
  void OnSel(EventCBSelChange* e) { Echo(L"sel:" + std::to_wstring(e->nCurSel)); }
  void OnPos(EventSliderPos* e) { Echo(L"pos:" + std::to_wstring(e->nPos)); }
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

}  // namespace

int WINAPI wWinMain(HINSTANCE hInst, HINSTANCE, PWSTR, int) {
  SAutoRefPtr<IImgDecoderFactory> decoder;
  SAutoRefPtr<IRenderFactory> render;
  if (!CreateImgDecoderFactory(&decoder, L"imgdecoder-gdip") || !CreateRenderFactory(&render))
    return 1;
  render->SetImgDecoderFactory(decoder);
  int result;
  {
    SApplication app(render, hInst, L"JZHOST");
    SAutoRefPtr<IResProvider> res;
    CreateResProvider(RES_PE, &res);
    res->Init(reinterpret_cast<WPARAM>(hInst));
    app.AddResProvider(res);
    app.RegisterExtensions();
    app.InitUiDef(res, L"uidef:test_init");
    EchoDlg dlg;
    result = static_cast<int>(dlg.DoModal());
  }
  return result;
}
