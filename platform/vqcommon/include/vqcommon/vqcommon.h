// Everything vqcommon.dll offers.
#pragma once

#include "vqcommon/export.h"
#include "vqcommon/log.h"
#include "vqcommon/util.h"
#include "vqcommon/init.h"
#include "vqcommon/lock.h"
#include "vqcommon/sys.h"
#include "vqcommon/cfg.h"
#include "vqcommon/text.h"
#include "vqcommon/des.h"
#include "vqcommon/json.h"
#include "vqcommon/sigslot_base.h"
