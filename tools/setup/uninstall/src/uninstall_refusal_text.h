// What the prompt says when the removal was refused: the headline and, for each
// UninstallRefusal, the reason followed by the note that nothing was changed.
#pragma once
#include <string>

extern const wchar_t kRefusedMessage[];
std::wstring refusalText(int reason);
