// Least SCRIPT until it is built: nothing is run; it says so and fails.
#include "cmd/script.h"

#include "cmd/dispatch.h"

int runscript(const char *)
{
    notbuilt("script");
    return 0;
}
