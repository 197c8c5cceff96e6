// Least server services until they are built: FINISH and BYE end the
// server, a disabled service answers with its disabled text, every other
// generic command is unimplemented and no host command runs.
#include "xfer/server.h"

#include "cmd/exit.h"
#include "cmd/log.h"
#include "cmd/settings.h"
#include "xfer/display.h"
#include "xfer/protocol.h"

const char *xtext = "";

namespace {
struct service {
    int action;
    const int *enabled;
    const char *disabled;
};

const service services[] = {
    {20, &en_cwd, "REMOTE CD disabled"},        {21, &en_cwd, "REMOTE CD disabled"},
    {22, &en_dir, "REMOTE DIRECTORY disabled"}, {23, &en_del, "REMOTE DELETE disabled"},
    {24, &en_fin, "FINISH disabled"},           {25, &en_bye, "BYE disabled"},
    {27, &en_ren, "REMOTE RENAME disabled"},    {28, &en_cop, "REMOTE COPY disabled"},
    {29, &en_set, "REMOTE SET disabled"},       {30, &en_typ, "REMOTE TYPE disabled"},
    {31, &en_spa, "REMOTE SPACE disabled"},     {32, &en_who, "REMOTE WHO disabled"},
};
}

int srvgeneric(int a)
{
    for (const service &s : services)
        if (s.action == a && !*s.enabled)
            return srvfail(s.disabled);
    switch (a) {
    case 24:   // FINISH
        ackempty();
        screen(XD_DONE, 0, 0, "");
        return 0;
    case 25:   // BYE
        ackempty();
        screen(XD_DONE, 0, 0, "");
        if (debuglogon)
            debug(F100, "Palvex BYE", "", 0);
        doexit(3, -1);
    default:
        return srvfail("Unimplemented REMOTE command");
    }
}

int syscmd(const char *, const char *) { return 0; }
int cwd(const char *) { return 0; }
int sndspace(int) { return 0; }
int sndtext(const char *) { return 0; }
int remset(const char *) { return 0; }
