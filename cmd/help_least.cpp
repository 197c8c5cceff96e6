// Least help until the texts are built: HELP reads the rest of its line and
// fails with a message, the introduction and news are empty and say so;
// lists print without paging.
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
    if (!**lines) {
        printf("?Sorry, this text is not available yet\n");
        success = 0;
        return CM_REPORTED;
    }
    printf("\n");
    for (; **lines; lines++)
        printf("%s\n", *lines);
    printf("\n");
    return 0;
}
