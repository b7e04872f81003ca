#include "uninstall_refusal_text.h"

#include "setup/uninstall_refusal.h"

const wchar_t kRefusedMessage[] = L"无法卸载岚铃助手";

namespace {

// One line of the prompt each.
const wchar_t* reasonLine(int reason) {
  switch (reason) {
    case UR_NotProductFolder: return L"此文件夹中没有安装岚铃助手";
    case UR_NoCopyName: return L"无法为卸载程序命名临时目录";
    case UR_LinkInDataFolder: return L"数据文件夹中的临时卸载目录是链接";
    case UR_BadInstallPath: return L"安装路径中含有不允许的字符";
    case UR_CopyNotProgram: return L"卸载程序的临时副本与原程序不符";
    case UR_CopyNotStarted: return L"无法启动卸载程序的临时副本";
    case UR_CopyFolderNotMade: return L"无法创建卸载程序的临时目录";
    case UR_LinkToInstallFolder: return L"安装文件夹或其上级文件夹是链接";
    default: return L"卸载程序无法继续";
  }
}

}  // namespace

std::wstring refusalText(int reason) {
  // A refusal comes before any file, registry entry or link of the product is touched.
  return std::wstring(reasonLine(reason)) + L"\n未做任何更改。";
}
