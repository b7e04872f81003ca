/*
 * The install model is silent only when "-silence" appears as a token; the following token, if
 * any, becomes the folder.
 */
#include "setup/install_command_line.h"

#include "qegui/QeStringList.h"

int parseInstallModel(const std::wstring& commandLine, std::wstring* path) {
  const QeStringList tokens = QeStringList::fromArguments(QeString(commandLine.c_str()));
  const QeString option(L"-silence");
  if (!tokens.contains(option)) return IM_Normal;
  if (path) *path = tokens.valueAfter(option).c_str();
  return IM_Silent;
}
