// Least expressions until they are built: every expression has no value,
// and saying so is the only caller's, EVALUATE's, message.
#include "cmd/expr.h"

#include "cmd/dispatch.h"

const char *evalexpr(const char *)
{
    notbuilt("evaluate");
    return "";
}
