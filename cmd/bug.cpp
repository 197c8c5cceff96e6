// BUG: where to look before reporting a problem, and what to send with it.
#include <cstdio>

#include "cmd/parser.h"
#include "cmd/settings.h"
#include "cmd/vars.h"

// Prints a fixed advice text once the command is confirmed, writing the strings in order until the
// null entry that ends the table.
static const char *const bugtext[] = {
    "Before reporting a problem with Palvex, please look for the answer in:\n",
    "  . HELP, and HELP with the name of the command in question;\n",
    "  . the NEWS and INTRODUCTION commands;\n",
    "  . the documentation that came with the program.\n",
    "\n",
    "If the problem remains, send a report that tells what you did, what\n",
    "you expected and what happened instead, with the output of the\n",
    "commands SHOW VERSION and SHOW FEATURES.\n",
    nullptr,
};

int dobug()
{
    // A negative code goes back to the caller before anything is printed, and success keeps its
    // old value.
    int x = cmcfm();
    if (x < 0)
        return x;
    for (const char *const *p = bugtext; *p; p++)
        printf("%s", *p);
    success = 1;
    return 1;
}
