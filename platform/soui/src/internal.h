// Shared between the toolkit's sources; not part of its interface.
#pragma once

#include <windows.h>

namespace SOUI {

// The window procedure of the host window class.
LRESULT CALLBACK HostWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Window properties that outside tools (the UI driver) read. Texts are global atoms of
// kAtomPrefix + the text: atoms ignore case, and the prefix keeps ours apart from the system's
// (a kind "edit" would otherwise come back as the class atom "Edit").
constexpr const wchar_t* kAtomPrefix = L"soui:";
constexpr const wchar_t* kPropHost = L"soui.host";      // on hosts: 1
constexpr const wchar_t* kPropLayout = L"soui.layout";  // on hosts: atom of the layout name
constexpr const wchar_t* kPropName = L"soui.name";      // on controls: atom of the name
constexpr const wchar_t* kPropKind = L"soui.kind";      // on controls: atom of the tag
constexpr const wchar_t* kPropSkin = L"soui.skin";      // on controls: atom of the skin name
constexpr const wchar_t* kPropColor = L"soui.color";    // on controls: COLORREF + 1
constexpr const wchar_t* kPropFrame = L"soui.frame";    // on GIF players: frame index

}  // namespace SOUI
