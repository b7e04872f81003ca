// Resources of the toolkit: providers over a resource module, images decoded by GDI+, skins,
// the UI definitions and the translator.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "soui/core.h"

namespace SOUI {

// ---- factories of the rendering back end ----

// Image decoding. The only decoder is "imgdecoder-gdip": GDI+ is started while one lives.
class IImgDecoderFactory : public IObjRef {};
bool CreateImgDecoderFactory(IImgDecoderFactory** out, const wchar_t* name);

// The render factory carries the image decoder; windows paint with GDI and GDI+ through it.
class IRenderFactory : public IObjRef {
 public:
  virtual void SetImgDecoderFactory(IImgDecoderFactory* f) = 0;
  virtual IImgDecoderFactory* GetImgDecoderFactory() = 0;
};
bool CreateRenderFactory(IRenderFactory** out);

// ---- resource providers ----

enum ResProviderType { RES_PE = 0 };

// Finds resources named "TYPE:NAME" (the type and name of a module resource).
class IResProvider : public IObjRef {
 public:
  virtual bool Init(WPARAM wParam, LPARAM lParam = 0) = 0;
  virtual bool HasResource(const wchar_t* type, const wchar_t* name) = 0;
  // The resource's bytes; they stay valid while the module is loaded.
  virtual bool GetRawBuffer(const wchar_t* type, const wchar_t* name, const void** data,
                            size_t* size) = 0;
};
// RES_PE: Init((WPARAM)module handle) reads the resources of that module.
bool CreateResProvider(ResProviderType type, IResProvider** out);

// Splits "TYPE:NAME"; without a colon the whole text is the name and the type stays empty.
void SplitResId(const std::wstring& id, std::wstring* type, std::wstring* name);

// ---- images and skins ----

// A decoded image, possibly with several frames (GIF). Null-safe: a failed decode gives an
// image whose IsValid() is false and that draws nothing.
class SImage {
 public:
  static std::shared_ptr<SImage> FromMemory(const void* data, size_t size);
  ~SImage();
  bool IsValid() const { return bitmap_ != nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int FrameCount() const { return frames_; }
  int FrameDelayMs(int frame) const;
  bool SelectFrame(int frame);
  // Draws the source rectangle (image pixels) into the destination rectangle.
  void Draw(HDC dc, const RECT& dst, const RECT& src);

 private:
  void* bitmap_ = nullptr;  // GpBitmap*
  int width_ = 0, height_ = 0, frames_ = 1;
  std::vector<int> delays_;
  GUID dimension_{};
};

// A named look: an image cut into equal horizontal state slices (normal, hover, pushed,
// disabled), or an animation.
class ISkinObj {
 public:
  virtual ~ISkinObj() = default;
  virtual const wchar_t* GetObjectClass() const = 0;
  // Images are read from provider first, then from the application's providers.
  virtual bool InitFromXml(pugi::xml_node node, IResProvider* provider) = 0;
  virtual int GetStates() const = 0;
  virtual SIZE GetSkinSize() const = 0;
  virtual void Draw(HDC dc, const RECT& dst, int state) = 0;
  // Animated skins: frame count, the delay of one frame, and which frame Draw shows.
  virtual int GetFrameCount() const { return 1; }
  virtual int GetFrameDelay(int frame) const { return 0; }
  virtual void SelectFrame(int frame) {}

  const std::wstring& GetName() const { return name_; }
  void SetName(const std::wstring& n) { name_ = n; }

 private:
  std::wstring name_;
};

// <imglist name src="TYPE:NAME" states="4"/>
class SSkinImgList : public ISkinObj {
 public:
  static const wchar_t* GetClassName() { return L"imglist"; }
  const wchar_t* GetObjectClass() const override { return GetClassName(); }
  bool InitFromXml(pugi::xml_node node, IResProvider* provider) override;
  int GetStates() const override { return states_; }
  SIZE GetSkinSize() const override;
  void Draw(HDC dc, const RECT& dst, int state) override;

 protected:
  std::shared_ptr<SImage> image_;
  int states_ = 1;
};

// <gif name src="TYPE:NAME"/>: every frame of a GIF.
class SSkinGIF : public SSkinImgList {
 public:
  static const wchar_t* GetClassName() { return L"gif"; }
  const wchar_t* GetObjectClass() const override { return GetClassName(); }
  int GetFrameCount() const override;
  int GetFrameDelay(int frame) const override;
  void SelectFrame(int frame) override;
};

// <apng name src="TYPE:NAME"/>: GDI+ decodes only the first frame of an animated PNG.
class SSkinAPNG : public SSkinImgList {
 public:
  static const wchar_t* GetClassName() { return L"apng"; }
  const wchar_t* GetObjectClass() const override { return GetClassName(); }
};

// ---- UI definitions ----

// What "uidef:xml_init" defines: the default font and the named skins.
//   <uidef><font face="..." size="12"/><skin><imglist name=... src=... states=.../>...</skin>
//   </uidef>
class SUiDef {
 public:
  bool Init(IResProvider* provider, const std::wstring& resId);
  ISkinObj* GetSkin(const std::wstring& name) const;
  const std::wstring& DefaultFontFace() const { return fontFace_; }
  int DefaultFontSize() const { return fontSize_; }
  size_t SkinCount() const { return skins_.size(); }
  void Clear() { skins_.clear(); }

 private:
  std::map<std::wstring, std::unique_ptr<ISkinObj>> skins_;
  std::wstring fontFace_ = L"Microsoft YaHei";
  int fontSize_ = 12;
};

// ---- translator ----

// One language: <language name="..."><context name="LAYOUT"><message><source/><translation/>
// </message></context></language>. A context named "" applies to every layout.
class ITranslator : public IObjRef {
 public:
  virtual bool Load(pugi::xml_node language) = 0;
  virtual std::wstring name() const = 0;
  virtual bool tr(const std::wstring& src, const std::wstring& ctx, std::wstring* out) const = 0;
};

class ITranslatorMgr : public IObjRef {
 public:
  virtual bool CreateTranslator(ITranslator** out) = 0;
  virtual bool InstallTranslator(ITranslator* t) = 0;
  virtual bool UninstallTranslator(const std::wstring& name) = 0;
  // The first installed language that knows src in ctx (or in every context); else src.
  virtual std::wstring tr(const std::wstring& src, const std::wstring& ctx) const = 0;
};
bool CreateTranslatorMgr(ITranslatorMgr** out);

}  // namespace SOUI
