// Hexadecimal and code-page conversions.
#pragma once

#include <string>

#include "vqcommon/export.h"

namespace JZ {
namespace text {

// "0A1b.." -> bytes. Upper and lower case are accepted; text of odd length or with a
// character that is not a hex digit gives an empty result.
VQCOMMON_API std::string HexToBin(const std::wstring& hex);

// bytes -> upper-case hexadecimal text, two digits a byte.
VQCOMMON_API std::wstring BinToHex(const std::string& bin);

// length -1: up to the terminating zero. codePage: 0 (CP_ACP) the ANSI code page, 65001 UTF-8,
// or any other installed code page. Null text or a failed conversion gives an empty result.
VQCOMMON_API std::wstring toWideString(const char* text, int length = -1,
                                       unsigned int codePage = CP_UTF8);
VQCOMMON_API std::string toNarrowString(const wchar_t* text, int length = -1,
                                        unsigned int codePage = CP_UTF8);

}  // namespace text
}  // namespace JZ
