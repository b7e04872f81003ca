// The application object and the UI thread's message loop.
#include "soui/app.h"

#include <commctrl.h>

#include <algorithm>

#include "internal.h"
#include "soui/hostwnd.h"
#include "soui/window.h"

namespace SOUI {
namespace {
// Set by the constructor and cleared only by the destructor of that same object, so a second
// SApplication replaces the first as the singleton that getSingletonPtr returns.
SApplication* g_app = nullptr;
}

SApplication::SApplication(IRenderFactory* renderFactory, HINSTANCE hInst,
                           const wchar_t* hostClassName)
    : hInst_(hInst), hostClass_(hostClassName ? hostClassName : L"JZHOST"),
      renderFactory_(renderFactory) {
  g_app = this;
  // The trackbar (ICC_BAR_CLASSES) and the standard button, edit and combo classes are initialised
  // here, before any control is created.
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = HostWndProc;
  wc.hInstance = hInst_;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  wc.lpszClassName = hostClass_.c_str();
  RegisterClassExW(&wc);

  // These are the factories for the built-in tags. The GIF player and the animated skins come only
  // from RegisterExtensions.
  RegisterWindowClass<SStatic>();
  RegisterWindowClass<SImageWnd>();
  RegisterWindowClass<SButton>();
  RegisterWindowClass<SCheckBox>();
  RegisterWindowClass<SEdit>();
  RegisterWindowClass<SComboBox>();
  RegisterWindowClass<SSliderBar>();
  RegisterSkinClass<SSkinImgList>();
}

SApplication::~SApplication() {
  // Images go before the render factory, whose decoder shuts GDI+ down.
  uiDef_.Clear();
  translator_.reset();
  providers_.clear();
  UnregisterClassW(hostClass_.c_str(), hInst_);
  UnregisterClassW(SGifPlayer::NativeClassName(), hInst_);
  renderFactory_.reset();
  // The singleton is cleared only when it still points here, so destroying a replaced instance
  // leaves the newer one in place.
  if (g_app == this) g_app = nullptr;
}

SApplication* SApplication::getSingletonPtr() { return g_app; }

bool SApplication::InitXmlNamedID(const SNamedID* table, int count, bool bSorted) {
  // The previous table is dropped first. A null table, a count of zero or less, or an entry with a
  // null name returns false.
  namedIds_.clear();
  if (!table || count <= 0) return false;
  for (int i = 0; i < count; i++) {
    if (!table[i].name) return false;
    namedIds_.emplace_back(table[i].name, table[i].id);
  }
  // A table said to be sorted is trusted only when it is; lookups need the order.
  if (!bSorted || !std::is_sorted(namedIds_.begin(), namedIds_.end()))
    std::sort(namedIds_.begin(), namedIds_.end());
  return true;
}

int SApplication::NameToID(const std::wstring& name) const {
  // Pairs sort by name and then by id, so pairing the name with INT_MIN finds its first entry.
  // With duplicate names the smallest id wins, and unknown names give 0.
  auto it = std::lower_bound(namedIds_.begin(), namedIds_.end(), std::make_pair(name, INT_MIN));
  if (it == namedIds_.end() || it->first != name) return 0;
  return it->second;
}

void SApplication::AddResProvider(IResProvider* provider) {
  if (provider) providers_.push_back(provider);
}

bool SApplication::GetRawBuffer(const wchar_t* type, const wchar_t* name, const void** data,
                                size_t* size) {
  // Providers are searched newest first, so the last one added overrides earlier ones for the same
  // type and name.
  for (auto it = providers_.rbegin(); it != providers_.rend(); ++it)
    if ((*it)->GetRawBuffer(type, name, data, size)) return true;
  return false;
}

bool SApplication::LoadXmlDocment(pugi::xml_document& doc, const std::wstring& resId) {
  std::wstring type, name;
  SplitResId(resId, &type, &name);
  return LoadXmlDocment(doc, name, type);
}

bool SApplication::LoadXmlDocment(pugi::xml_document& doc, const std::wstring& name,
                                  const std::wstring& type) {
  const void* data = nullptr;
  size_t size = 0;
  if (!GetRawBuffer(type.c_str(), name.c_str(), &data, &size)) return false;
  // Returns false when no provider holds the resource or when pugixml cannot parse it.
  return static_cast<bool>(doc.load_buffer(data, size));
}

bool SApplication::InitUiDef(IResProvider* provider, const std::wstring& resId) {
  return uiDef_.Init(provider, resId);
}

std::wstring SApplication::Translate(const std::wstring& src, const std::wstring& ctx) const {
  // An empty source, or no translator, returns the text unchanged without calling tr.
  if (!translator_ || src.empty()) return src;
  return translator_->tr(src, ctx);
}

SWindow* SApplication::CreateWindowByName(const std::wstring& tag) const {
  auto it = ctrlFactory_.find(tag);
  return it == ctrlFactory_.end() ? nullptr : it->second();
}

ISkinObj* SApplication::CreateSkinByName(const std::wstring& tag) const {
  auto it = skinFactory_.find(tag);
  return it == skinFactory_.end() ? nullptr : it->second();
}

void SApplication::RegisterExtensions() {
  // Until this runs, the gifplayer tag and these two skin classes are unknown to
  // CreateWindowByName and CreateSkinByName. The native class is registered before the tag, so any
  // player created afterwards can find it.
  SGifPlayer::RegisterNativeClass(hInst_);
  RegisterWindowClass<SGifPlayer>();
  RegisterSkinClass<SSkinGIF>();
  RegisterSkinClass<SSkinAPNG>();
}

void DispatchUiMessage(MSG& msg) {
  // Tab, Enter and Esc inside a host window are its navigation keys.
  if (msg.hwnd && msg.message == WM_KEYDOWN) {
    HWND root = GetAncestor(msg.hwnd, GA_ROOT);
    // The kPropHost property marks a host window, and its GWLP_USERDATA holds the SHostWnd
    // pointer.
    if (root && GetPropW(root, kPropHost)) {
      auto* host = reinterpret_cast<SHostWnd*>(GetWindowLongPtrW(root, GWLP_USERDATA));
      // A key the host consumes skips TranslateMessage, so it produces no WM_CHAR for the focused
      // child.
      if (host && host->PreTranslateKey(msg)) return;
    }
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

int SApplication::Run(HWND hMainWnd) {
  mainWnd_ = hMainWnd;
  MSG msg;
  for (;;) {
    BOOL r = GetMessageW(&msg, nullptr, 0, 0);
    if (r == 0) break;
    if (r < 0) {
      // GetMessageW returns -1 on failure, and -1 then becomes the exit code in place of a WM_QUIT
      // wParam.
      msg.wParam = static_cast<WPARAM>(-1);
      break;
    }
    DispatchUiMessage(msg);
  }
  mainWnd_ = nullptr;
  // After a normal exit msg holds WM_QUIT, whose wParam is the code passed to PostQuitMessage.
  return static_cast<int>(msg.wParam);
}

}  // namespace SOUI
