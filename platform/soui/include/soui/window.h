// Controls of a host window. Each is a real Win32 child window created from one layout element;
// the SWindow object keeps its name, identifier, attributes, skin and event subscribers.
//
// Every child carries window properties that outside tools read: "soui.name" and "soui.kind"
// (global atoms of "soui:" followed by the layout name or tag), "soui.skin" (the same for the
// current skin name, 0 for none), "soui.color" (text colour + 1, 0 for the default) and "soui.frame" (GIF player: the
// frame shown).
//
// Values set from code (SetWindowText, SetCheck, SetCurSel, SetValue) raise no change event;
// only the user's actions do.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "soui/core.h"
#include "soui/events.h"
#include "soui/res.h"

namespace SOUI {

class SHostWnd;

class SWindow {
 public:
  SWindow() = default;
  virtual ~SWindow();
  SWindow(const SWindow&) = delete;
  SWindow& operator=(const SWindow&) = delete;

  static const wchar_t* GetClassName() { return L"window"; }
  virtual const wchar_t* GetObjectClass() const { return GetClassName(); }

  // Builds the native child inside host from its layout element.
  bool CreateFromXml(SHostWnd* host, pugi::xml_node node);

  const std::wstring& GetName() const { return name_; }
  int GetID() const { return id_; }
  HWND GetNativeWnd() const { return hwnd_; }
  SHostWnd* GetHost() const { return host_; }

  void SetWindowText(const std::wstring& text);
  std::wstring GetWindowText() const;

  void SetVisible(BOOL visible, BOOL update = FALSE);
  BOOL IsVisible() const;
  void EnableWindow(BOOL enable, BOOL update = FALSE);
  BOOL IsDisabled() const;
  void SetFocus();
  BOOL IsFocused() const;

  // The control's rectangle in its host's client coordinates.
  CRect GetWindowRect() const { return rect_; }
  void GetWindowRect(RECT* rc) const { *rc = rect_; }
  void Move(const RECT& rc);
  void Move(int x, int y, int cx, int cy) { Move(CRect(x, y, x + cx, y + cy)); }
  void Invalidate();

  // Known attributes: "skin" (a skin of the UI definitions, "" for none), "colorText"
  // ("#RRGGBB"), "text", "visible", "enable", "pos". Others are stored and read back.
  // Returns false for a value it cannot apply (an unknown skin, a bad colour).
  virtual bool SetAttribute(const std::wstring& name, const std::wstring& value,
                            BOOL loading = FALSE);
  std::wstring GetAttribute(const std::wstring& name) const;
  ISkinObj* GetSkin() const { return skin_; }
  COLORREF GetTextColor() const { return colorText_; }

  SEventSet* GetEventSet() { return &events_; }
  bool subscribeEvent(int eventId, const ISubscriber& s) {
    return events_.subscribeEvent(eventId, s);
  }
  // Fires to the subscribers, then to the host's event map.
  bool FireEvent(EventArgs* e);

  // ---- called by the host window for the child's notifications ----
  // Returns true when the event it raised was handled.
  virtual bool OnCommand(UINT code) { return false; }
  virtual void OnDrawItem(DRAWITEMSTRUCT* dis) {}
  virtual HBRUSH OnCtlColor(HDC dc) { return nullptr; }
  virtual void OnScroll(UINT code) {}
  // Whether the host paints the skin behind the native child (edit boxes).
  virtual bool HostPaintsSkin() const { return false; }

 protected:
  // Creates the native child; rect_ and the attributes are set.
  virtual HWND CreateNative(HWND parent, const std::wstring& text) = 0;
  // The native window's rectangle inside rect_ (edit boxes sit inside their frame).
  virtual RECT NativeRect() const { return rect_; }
  virtual void AfterCreate(pugi::xml_node node) {}
  void Subclass();
  // Message handler of subclassed children; the default passes to the original procedure.
  virtual LRESULT OnSubclassMessage(UINT msg, WPARAM wp, LPARAM lp);
  LRESULT CallOriginal(UINT msg, WPARAM wp, LPARAM lp);
  void SetAtomProp(const wchar_t* prop, const std::wstring& value);
  // Draws the host background under the control, the skin for state, and the text.
  void PaintOwnerDrawn(HDC dc, int state, UINT format);
  HFONT Font() const;

  SHostWnd* host_ = nullptr;
  HWND hwnd_ = nullptr;
  std::wstring name_;
  int id_ = 0;
  CRect rect_;
  ISkinObj* skin_ = nullptr;
  COLORREF colorText_ = RGB(0x33, 0x33, 0x33);
  bool hasColor_ = false;
  HFONT font_ = nullptr;
  std::map<std::wstring, std::wstring> attrs_;
  SEventSet events_;

 private:
  friend class SHostWnd;
  static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  WNDPROC original_ = nullptr;
  std::map<std::wstring, ATOM> atoms_;  // by property: released with the control
};

// <text name pos colorText align="left|center|right" multiLines skin>: static text.
class SStatic : public SWindow {
 public:
  static const wchar_t* GetClassName() { return L"text"; }
  const wchar_t* GetObjectClass() const override { return GetClassName(); }
  void OnDrawItem(DRAWITEMSTRUCT* dis) override;

 protected:
  HWND CreateNative(HWND parent, const std::wstring& text) override;
};

// <img name pos skin>: an image.
class SImageWnd : public SStatic {
 public:
  static const wchar_t* GetClassName() { return L"img"; }
  const wchar_t* GetObjectClass() const override { return GetClassName(); }
};

// <button name pos skin colorText>: a skinned, owner-drawn push button. Click: EventCmd.
class SButton : public SWindow {
 public:
  static const wchar_t* GetClassName() { return L"button"; }
  const wchar_t* GetObjectClass() const override { return GetClassName(); }
  bool OnCommand(UINT code) override;
  void OnDrawItem(DRAWITEMSTRUCT* dis) override;

 protected:
  HWND CreateNative(HWND parent, const std::wstring& text) override;
  LRESULT OnSubclassMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  bool hover_ = false;
};

// <check name pos checked="1">: a check box. Mouse down: EventLButtonDown, before the toggle;
// click: EventCmd.
class SCheckBox : public SWindow {
 public:
  static const wchar_t* GetClassName() { return L"check"; }
  const wchar_t* GetObjectClass() const override { return GetClassName(); }
  BOOL IsChecked() const;
  void SetCheck(BOOL checked);
  bool OnCommand(UINT code) override;
  HBRUSH OnCtlColor(HDC dc) override;

 protected:
  HWND CreateNative(HWND parent, const std::wstring& text) override;
  void AfterCreate(pugi::xml_node node) override;
  LRESULT OnSubclassMessage(UINT msg, WPARAM wp, LPARAM lp) override;
};

// <edit name pos password="1" maxLength skin colorText inset="x,y">: a single-line edit box
// inside a skinned frame. Focus: EventSetFocus / EventKillFocus.
class SEdit : public SWindow {
 public:
  static const wchar_t* GetClassName() { return L"edit"; }
  const wchar_t* GetObjectClass() const override { return GetClassName(); }
  bool OnCommand(UINT code) override;
  HBRUSH OnCtlColor(HDC dc) override;
  bool HostPaintsSkin() const override { return true; }
  bool IsPassword() const { return password_; }
  ~SEdit() override;

 protected:
  HWND CreateNative(HWND parent, const std::wstring& text) override;
  RECT NativeRect() const override;

 private:
  bool password_ = false;
  HBRUSH background_ = nullptr;
  COLORREF backColor_ = RGB(255, 255, 255);
};

// <combobox name pos dropHeight><item text="..."/></combobox>: a drop-down list.
// The user's pick: EventCBSelChange with the index.
class SComboBox : public SWindow {
 public:
  static const wchar_t* GetClassName() { return L"combobox"; }
  const wchar_t* GetObjectClass() const override { return GetClassName(); }
  // iPos -1 appends; returns the item's index or -1.
  int InsertItem(int iPos, const std::wstring& text, int iIcon = 0, LPARAM lParam = 0);
  int AddString(const std::wstring& text) { return InsertItem(-1, text); }
  void ResetContent();
  BOOL SetCurSel(int index);
  int GetCurSel() const;
  int GetCount() const;
  std::wstring GetLBText(int index) const;
  LPARAM GetItemData(int index) const;
  bool OnCommand(UINT code) override;

 protected:
  HWND CreateNative(HWND parent, const std::wstring& text) override;
  void AfterCreate(pugi::xml_node node) override;
};

// <slider name pos min="0" max="100" value>: a horizontal trackbar. The user's move:
// EventSliderPos with the position.
class SSliderBar : public SWindow {
 public:
  static const wchar_t* GetClassName() { return L"slider"; }
  const wchar_t* GetObjectClass() const override { return GetClassName(); }
  void SetRange(int min, int max);
  void GetRange(int* min, int* max) const;
  void SetValue(int value);
  int GetValue() const;
  void OnScroll(UINT code) override;
  HBRUSH OnCtlColor(HDC dc) override;

 protected:
  HWND CreateNative(HWND parent, const std::wstring& text) override;
  void AfterCreate(pugi::xml_node node) override;

 private:
  int reported_ = 0;
};

// <gifplayer name pos skin>: plays the frames of a "gif" skin while visible.
class SGifPlayer : public SWindow {
 public:
  static const wchar_t* GetClassName() { return L"gifplayer"; }
  const wchar_t* GetObjectClass() const override { return GetClassName(); }
  static const wchar_t* NativeClassName() { return L"SOUI_GifPlayer"; }
  static bool RegisterNativeClass(HINSTANCE hInst);
  int GetCurFrame() const { return frame_; }
  bool SetAttribute(const std::wstring& name, const std::wstring& value,
                    BOOL loading = FALSE) override;

 protected:
  HWND CreateNative(HWND parent, const std::wstring& text) override;

 private:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  void Paint();
  void Restart();
  void Step();
  int frame_ = 0;
};

}  // namespace SOUI
