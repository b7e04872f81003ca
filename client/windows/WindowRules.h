// The windows' rules that need no window: the tips for login and room states and where the
// volume number sits over the slider.
#pragma once

// The login window's tip for a login state other than 1.
const wchar_t* loginStateTip(int state);

// The main window's error tip for a room state; empty for states shown otherwise or not at all.
const wchar_t* roomStateTip(int state);

// Where the volume number goes for value v (0 to 100) over a slider from left to right: the
// point v% along the slider (single precision, truncated), shifted and sized by the number's
// digits.
void volumeTipPlace(int left, int right, int v, int* x, int* width);
