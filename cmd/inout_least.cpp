// Least INPUT and OUTPUT until they are built: nothing is read or sent and each
// says so and reports failure. CONNECT runs the session, without the host's commands.
#include "cmd/inout.h"

#include "cmd/dispatch.h"
#include "cmd/settings.h"
#include "sys/console.h"
#include "term/runconnect.h"

char inpbuf[INPBUFSIZ + 1];
int inpbufp = 0;
char inchar[2];
int incount = 0;
int inmatch = 0;

int doinput(int, char **)
{
    notbuilt("input");
    return 0;
}

int doreinput(int, const char *)
{
    notbuilt("reinput");
    return 0;
}

int dooutput(const char *)
{
    notbuilt("output");
    return 0;
}

int doconnect(int quietly)
{
    int saved = quiet;
    if (!quiet)
        quiet = quietly;
    int r = runconnect();
    concooked();
    quiet = saved;
    whatdoing = 32;
    return r;
}
