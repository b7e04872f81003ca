// A shell link (.lnk) as bytes: the link object saves to and loads from memory only, and the
// bytes go to and come from the link file through a held way (held_way.h). The link object's
// own file form opens its file by path, which a link planted in a folder the user owns would
// aim at any file of the machine.
#pragma once
#include <objbase.h>
#include <shlobj.h>

#include <string>

class ShellLink {
 public:
  // A new, empty link object (COM is started for this thread while it lives).
  ShellLink();
  ~ShellLink();
  ShellLink(const ShellLink&) = delete;
  ShellLink& operator=(const ShellLink&) = delete;

  bool ready() const { return link_ != nullptr; }
  IShellLinkW* operator->() const { return link_; }
  // Takes the link's content from bytes a link file held.
  bool load(const std::string& bytes);
  // The link's content as a link file holds it.
  bool save(std::string* bytes) const;

 private:
  bool comStarted_ = false;
  IShellLinkW* link_ = nullptr;
};

// Longest link file read back: a link is a few kilobytes.
constexpr size_t kShellLinkMaxBytes = 1 << 20;
