// The window toolkit of the client: include this one header.
#pragma once

#include "soui/app.h"
#include "soui/core.h"
#include "soui/events.h"
#include "soui/hostwnd.h"
#include "soui/res.h"
#include "soui/window.h"
