// String table of the client library (language 2052).
#pragma once

#define IDS_CAPTION 114
#define IDS_ALREADY_RUNNING 115
#define IDS_INTERNAL_ERROR 116
#define IDS_RES_LOAD_FAILED 117
#define IDS_WKE_LOAD_FAILED 118
