#include "setup/payload_extract.h"
#include "setup/setup_paths.h"

static bool isPayloadRootFolder(const std::wstring& name) {
  return compareNoCase(name, L"InstallDir") == 0 || compareNoCase(name, L"AppData") == 0 ||
         compareNoCase(name, L"TEMP") == 0;
}

static std::wstring withBackslashes(std::wstring path) {
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return withBackslash(path);
}

ItemFolders itemFolders(const std::wstring& installDir) {
  wchar_t temp[260] = {};
  GetEnvironmentVariableW(L"TEMP", temp, 260);
  return {withBackslashes(installDir), setupCachePath(installDir), withBackslashes(temp)};
}

ItemPlace mapItemPath(const ItemFolders& folders, const std::wstring& rawName,
                      ItemTarget* target) {
  std::wstring name = rawName;
  for (wchar_t& c : name)
    if (c == L'/') c = L'\\';
  if (isPayloadRootFolder(name)) return ItemPlace::Skip;
  // The payload is ours, but a name must still never leave the folder it is written into.
  if (!isSafeRelativeName(name)) return ItemPlace::Refuse;
  std::wstring folder = folders.install;
  std::wstring rest = name;
  const size_t slash = name.find(L'\\');
  if (slash != std::wstring::npos) {
    const std::wstring first = name.substr(0, slash);
    rest = name.substr(slash + 1);
    if (compareNoCase(first, L"AppData") == 0) folder = folders.cache;
    else if (compareNoCase(first, L"TEMP") == 0) folder = folders.temp;
  }
  if (folder.empty()) return ItemPlace::Refuse;
  std::wstring below, leaf;
  if (splitPath(rest, &below, &leaf)) folder += below;
  else leaf = rest;
  // Written with the installer's rights into folders the user can change, the install folder
  // and those above it included: the way is made and held from the base of the user's own
  // folders, and a link anywhere on it refuses the item.
  target->way.reset(new HeldWay(userOwnedBase(folder), folder, true));
  target->name = leaf;
  return target->way->heldFor(L"writing a payload item") ? ItemPlace::Write : ItemPlace::Refuse;
}
