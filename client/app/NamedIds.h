// The client's named control identifiers: the names the skin package's layouts give their
// controls, with the numbers the code may find them by. Sorted by name in code-unit order.
#pragma once

#include "soui/app.h"

extern const SOUI::SNamedID kNamedIds[];
extern const int kNamedIdCount;
