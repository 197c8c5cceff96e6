#pragma once
// DECnet LAT sessions.
//
//   latprobe()   1 when the LAT service can be used (start-up sets decnet_avail from it)
//   latops       the DECnet LAT row of the network line layer
#include "net/netline.h"

int latprobe();
extern const netops latops;
