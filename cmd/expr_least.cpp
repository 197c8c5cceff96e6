// Least expressions until they are built: every expression has no value.
#include "cmd/expr.h"

const char *evalexpr(const char *) { return ""; }
