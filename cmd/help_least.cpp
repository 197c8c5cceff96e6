// Least help until the texts are built: HELP reads the rest of its line and
// fails with a message, the introduction and news are empty; lists print
// without paging.
#include "cmd/help.h"

#include <cstdio>

#include "cmd/dispatch.h"
#include "cmd/parser.h"
#include "cmd/settings.h"

const char *const introtext[] = {""};
const char *const newstext[] = {""};

int dohelp(int value)
{
    if (value < 0)
        return value;
    return notbuilt("help");
}

int showhelptext(const char *const *lines)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    if (!**lines)
        return 0;
    printf("\n");
    for (; **lines; lines++)
        printf("%s\n", *lines);
    printf("\n");
    return 0;
}
