// The client's private window messages (wParam carries the state or the flag).
#pragma once

#define WM_LOGIN_STATE 11110     // login state, from the "PLATFORM_LOGIN_STATE" listeners
#define WM_ROOM_STATE 11113      // room state, from the "PLATFORM_ROOM_STATE" listener
#define WM_FORCE_UPDATE 11125    // 1: the update is mandatory (login window)
#define WM_UPDATE_FAILED 11126   // the download failed (update window)
#define WM_UPDATE_PROGRESS 11136 // show the progress view (update window)
#define WM_UPDATE_START 11137    // start the download (update window)
