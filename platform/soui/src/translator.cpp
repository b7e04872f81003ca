// The translator: languages loaded from <language> documents, looked up by text and context.
#include <map>
#include <vector>

#include "soui/res.h"

namespace SOUI {
namespace {

class Lang : public TObjRefImpl<ITranslator> {
 public:
  // Reads <context name> elements holding <message> elements with <source> and <translation>,
  // replacing any earlier entries. Messages without a source are skipped, and a repeated source in
  // the same context keeps the last translation.
  bool Load(pugi::xml_node language) override {
    if (!language || std::string(language.name()) != "language") return false;
    name_ = Utf8ToWide(language.attribute("name").value());
    entries_.clear();
    for (pugi::xml_node ctx : language.children("context")) {
      std::wstring ctxName = Utf8ToWide(ctx.attribute("name").value());
      for (pugi::xml_node m : ctx.children("message")) {
        std::wstring src = Utf8ToWide(m.child_value("source"));
        if (src.empty()) continue;
        entries_[{ctxName, src}] = Utf8ToWide(m.child_value("translation"));
      }
    }
    return true;
  }
  std::wstring name() const override { return name_; }
  bool tr(const std::wstring& src, const std::wstring& ctx, std::wstring* out) const override {
    auto it = entries_.find({ctx, src});
    // When the context has no entry, an entry from a context without a name is tried next.
    if (it == entries_.end()) it = entries_.find({std::wstring(), src});
    // An empty translation counts as none, so the manager moves on to the next language or falls
    // back to the source.
    if (it == entries_.end() || it->second.empty()) return false;
    *out = it->second;
    return true;
  }

 private:
  std::wstring name_;
  std::map<std::pair<std::wstring, std::wstring>, std::wstring> entries_;
};

class TranslatorMgr : public TObjRefImpl<ITranslatorMgr> {
 public:
  bool CreateTranslator(ITranslator** out) override {
    if (!out) return false;
    *out = new Lang();
    return true;
  }
  // Names must be unique: installing a second language with the same name fails, and the one
  // already installed stays.
  bool InstallTranslator(ITranslator* t) override {
    if (!t) return false;
    for (auto& l : langs_)
      if (l->name() == t->name()) return false;
    langs_.push_back(t);
    return true;
  }
  bool UninstallTranslator(const std::wstring& name) override {
    for (auto it = langs_.begin(); it != langs_.end(); ++it) {
      if ((*it)->name() == name) {
        langs_.erase(it);
        return true;
      }
    }
    return false;
  }
  // Languages are asked in install order and the first translation wins; without any, the source
  // text is returned unchanged.
  std::wstring tr(const std::wstring& src, const std::wstring& ctx) const override {
    std::wstring out;
    for (auto& l : langs_)
      if (l->tr(src, ctx, &out)) return out;
    return src;
  }

 private:
  std::vector<SAutoRefPtr<ITranslator>> langs_;
};

}  // namespace

bool CreateTranslatorMgr(ITranslatorMgr** out) {
  if (!out) return false;
  *out = new TranslatorMgr();
  return true;
}

}  // namespace SOUI
