// The UI definitions: default font and named skins.
#include "soui/app.h"
#include "soui/res.h"

namespace SOUI {

// Reads the resource named by resId through provider after SplitResId splits it into type and
// name. It returns false when provider is null, the buffer is missing, the XML does not parse or
// there is no uidef root. The font face replaces fontFace_ only when non-empty, and the size
// replaces fontSize_ only when above 0, so earlier values stay otherwise.
bool SUiDef::Init(IResProvider* provider, const std::wstring& resId) {
  std::wstring type, name;
  SplitResId(resId, &type, &name);
  const void* data = nullptr;
  size_t size = 0;
  if (!provider || !provider->GetRawBuffer(type.c_str(), name.c_str(), &data, &size)) return false;
  pugi::xml_document doc;
  if (!doc.load_buffer(data, size)) return false;
  pugi::xml_node root = doc.child("uidef");
  if (!root) return false;

  if (pugi::xml_node font = root.child("font")) {
    std::wstring face = Utf8ToWide(font.attribute("face").value());
    if (!face.empty()) fontFace_ = face;
    int sz = font.attribute("size").as_int(0);
    if (sz > 0) fontSize_ = sz;
  }
  SApplication* app = SApplication::getSingletonPtr();
  bool allLoaded = true;
  // Every child of each skin element is one skin, and the child's element name picks the kind. A
  // skin that cannot be created, has no name or fails InitFromXml is skipped and makes Init return
  // false, but the skins after it still load. A repeated name replaces the earlier skin in skins_.
  for (pugi::xml_node skins : root.children("skin")) {
    for (pugi::xml_node n : skins.children()) {
      std::wstring kind = Utf8ToWide(n.name());
      std::unique_ptr<ISkinObj> skin(app ? app->CreateSkinByName(kind) : nullptr);
      std::wstring skinName = Utf8ToWide(n.attribute("name").value());
      if (!skin || skinName.empty() || !skin->InitFromXml(n, provider)) {
        allLoaded = false;
        continue;
      }
      skin->SetName(skinName);
      skins_[skinName] = std::move(skin);
    }
  }
  return allLoaded;
}

// The pointer returned is not an owning one: skins_ keeps ownership, and an unknown name gives
// nullptr.
ISkinObj* SUiDef::GetSkin(const std::wstring& name) const {
  auto it = skins_.find(name);
  return it == skins_.end() ? nullptr : it->second.get();
}

}  // namespace SOUI
