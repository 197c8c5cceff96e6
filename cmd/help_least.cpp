// Least help until the texts are built: HELP fails without a message and
// the introduction and news are empty; lists print without paging.
#include "cmd/help.h"

#include <cstdio>

#include "cmd/parser.h"
#include "cmd/settings.h"

const char *const introtext[] = {""};
const char *const newstext[] = {""};

int dohelp(int value)
{
    if (value < 0)
        return value;
    int x = cmcfm();
    if (x < 0)
        return x;
    success = 0;
    return 0;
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
