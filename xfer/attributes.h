#pragma once
// The transfer files moved to xfer/xfiles.h.
#include "xfer/xfiles.h"
