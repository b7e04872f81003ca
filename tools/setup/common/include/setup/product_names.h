// The names the product is known by on the system: its maker and program name (folders, the
// client's file name), and the texts shown in the system's lists and links.
#pragma once

constexpr const wchar_t kMakerName[] = L"ZAVire";
constexpr const wchar_t kProductName[] = L"Tandrel";
constexpr const wchar_t kProductDisplayName[] = L"岚铃助手";
constexpr const wchar_t kPublisherName[] = L"岚铃科技";
constexpr const wchar_t kMakerWebAddress[] = L"http://www.zavire.com/";
