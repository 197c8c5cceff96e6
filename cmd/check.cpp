// CHECK and the question before an open connection is closed.
#include <cstdio>
#include <cstring>

#include "cmd/cmdini.h"
#include "cmd/exit.h"
#include "cmd/set.h"
#include "cmd/settings.h"
#include "sys/console.h"
#include "sys/line.h"

// 0 available, 1 not available
static const kwentry featuretab[] = {
    {"character-sets", 0, 0}, {"cyrillic", 0, 0}, {"debug", 0, 0}, {"dial", 0, 0},
    {"dynamic-memory", 0, 0}, {"forward", 0, 0}, {"fullscreen-display", 0, 0},
    {"hebrew", 0, 0}, {"help", 0, 0}, {"if-command", 0, 0}, {"job-control", 1, 0},
    {"kanji", 0, 0}, {"latin1", 0, 0}, {"latin2", 0, 0}, {"network", 0, 0}, {"push", 0, 0},
    {"rts/cts", 0, 0}, {"redirect", 0, 0}, {"script-command", 0, 0}, {"server-mode", 0, 0},
    {"show-command", 0, 0}, {"transmit", 0, 0},
};
static const int nfeatures = sizeof featuretab / sizeof featuretab[0];

int docheck()
{
    int y = cmkey(featuretab, nfeatures, "", "", evalfn);
    if (y < 0)
        return y;
    // The word is kept before the confirmation is parsed. It is looked up again afterwards because
    // this lookup also gives the table index, which the messages need for the full keyword.
    std::snprintf(line, LINBUFSIZ, "%s", atmbuf);
    int x = cmcfm();
    if (x < 0)
        return x;
    int i = 0;
    y = kwlookup(featuretab, line, nfeatures, &i);
    if (y < 0)
        return CM_ERROR;
    if (showmsgs)
        std::printf(" %s%s available\n", featuretab[i].keyword, y ? " not" : "");
    else if (y && !backgrd)
        std::printf(" CHECK: %s not available\n", featuretab[i].keyword);
    // Turns the table's 0 for available into success 1, and 1 into 0, so a script can test the
    // outcome.
    success = 1 - y;
    return success;
}

// Tells whether a connection may be open, and prints the warning itself when it is.
static int connactive()
{
    if (netconn) {
        if (ttyfd < 0)
            return 0;
        std::printf(" A network connection to %s might still be active.\n", ttname);
        return 1;
    }
    if (carrierwatch == 0)
        return 0;
    int m = ttmodemsigs();
    // With signals in m, the bit of value 4 decides: 5 counts as active, 3 does not. Without them,
    // an open ttyfd is enough.
    if (m >= 1 ? !(m & 4) : ttyfd < 0)
        return 0;
    std::printf(" A serial connection might still be active on %s.\n", ttname);
    return 1;
}

// Gives 1 when closing may go ahead, without asking if there is no need. Invalid replies repeat
// the question; end of input leaves the answer at 0.
int confirmclose(int closing)
{
    static const kwentry yesno[] = {{"no", 0, 0}, {"ok", 1, 0}, {"yes", 1, 0}};
    if (!local || !exitwarning)
        return 1;
    if (!connactive())
        return 1;
    char saved[PROMPTL];
    cmgetprompt(saved, sizeof saved);
    cmsetprompt(closing ? "OK to close? " : "OK to exit? ");
    int answer = 0;
    for (;;) {
        cmstart(conkbd);
        prompt(nullptr);
        int y = cmkey(yesno, 3, "", "", nullptr);
        if (y == CM_EMPTY) {
            std::printf(" Please respond Yes or No\n");
            continue;
        }
        if (y == CM_EOF)
            break;      // nobody left to answer: nothing closes
        if (y < 0)
            continue;
        int x = cmcfm();
        if (x == CM_EOF)
            break;
        if (x < 0)
            continue;
        answer = y;
        break;
    }
    // Every way out of the loop passes here, so the user's own prompt comes back.
    cmsetprompt(saved);
    return answer;
}
