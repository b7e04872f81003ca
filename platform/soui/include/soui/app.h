// The application object: the host window class, the named control identifiers, the resource
// providers, the UI definitions, the translator, the control and skin classes, and the message
// loop of the UI thread.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "soui/core.h"
#include "soui/res.h"

namespace SOUI {

class SWindow;

// One entry of the named identifier table: layouts name controls, code finds them by name or id.
struct SNamedID {
  const wchar_t* name;
  int id;
};

class SApplication {
 public:
  // Registers the host window class (hostClassName) and the GIF player class on hInst.
  SApplication(IRenderFactory* renderFactory, HINSTANCE hInst,
               const wchar_t* hostClassName = L"JZHOST");
  virtual ~SApplication();
  SApplication(const SApplication&) = delete;
  SApplication& operator=(const SApplication&) = delete;

  static SApplication* getSingletonPtr();

  HINSTANCE GetInstance() const { return hInst_; }
  const std::wstring& GetHostClassName() const { return hostClass_; }
  IRenderFactory* GetRenderFactory() const { return renderFactory_; }

  // The table must be sorted by name (code-unit order) when bSorted says so; otherwise it is
  // sorted here. Two names may share an identifier.
  bool InitXmlNamedID(const SNamedID* table, int count, bool bSorted);
  // The identifier of a name, 0 when the table has none.
  int NameToID(const std::wstring& name) const;

  void AddResProvider(IResProvider* provider);
  // Looks through the providers, newest first.
  bool GetRawBuffer(const wchar_t* type, const wchar_t* name, const void** data, size_t* size);
  // resId "TYPE:NAME" (or name and type given apart).
  bool LoadXmlDocment(pugi::xml_document& doc, const std::wstring& resId);
  bool LoadXmlDocment(pugi::xml_document& doc, const std::wstring& name,
                      const std::wstring& type);

  bool InitUiDef(IResProvider* provider, const std::wstring& resId);
  SUiDef& GetUiDef() { return uiDef_; }

  void SetTranslator(ITranslatorMgr* mgr) { translator_ = mgr; }
  ITranslatorMgr* GetTranslator() const { return translator_; }
  // The translated text, or src when no translator knows it.
  std::wstring Translate(const std::wstring& src, const std::wstring& ctx) const;

  // Control classes by layout tag and skin classes by skin tag.
  template <class T>
  void RegisterWindowClass() {
    ctrlFactory_[T::GetClassName()] = [] { return static_cast<SWindow*>(new T()); };
  }
  template <class T>
  void RegisterSkinClass() {
    skinFactory_[T::GetClassName()] = [] { return static_cast<ISkinObj*>(new T()); };
  }
  SWindow* CreateWindowByName(const std::wstring& tag) const;
  ISkinObj* CreateSkinByName(const std::wstring& tag) const;
  // The GIF player control and the "gif" and "apng" skins.
  void RegisterExtensions();

  // Runs the thread's message loop until WM_QUIT; returns its exit code. Every message is
  // dispatched, thread messages (hwnd NULL) included, so thread timers fire. The loop posts
  // WM_QUIT when hMainWnd is destroyed.
  int Run(HWND hMainWnd);
  HWND GetMainWnd() const { return mainWnd_; }

 private:
  HINSTANCE hInst_;
  std::wstring hostClass_;
  SAutoRefPtr<IRenderFactory> renderFactory_;
  std::vector<std::pair<std::wstring, int>> namedIds_;
  std::vector<SAutoRefPtr<IResProvider>> providers_;
  SUiDef uiDef_;
  SAutoRefPtr<ITranslatorMgr> translator_;
  std::map<std::wstring, std::function<SWindow*()>> ctrlFactory_;
  std::map<std::wstring, std::function<ISkinObj*()>> skinFactory_;
  HWND mainWnd_ = nullptr;
};

// Translates keyboard messages for the toolkit's host windows (tab between controls) and
// dispatches the message. Used by Run and by the modal loop of host dialogs.
void DispatchUiMessage(MSG& msg);

}  // namespace SOUI
