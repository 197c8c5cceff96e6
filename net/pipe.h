#pragma once
// Named pipes: a client opens a pipe by name, a server offers one and waits.
//
//   pipeops   the named pipe's row of the network line layer
#include "net/netline.h"

extern const netops pipeops;
