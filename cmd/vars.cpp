// Values from the user and from the READ file: ASK, ASKQ, GETOK, GETC and
// READ; and the brace stripping that the commands share.
#include "cmd/vars.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmd/cmdstack.h"
#include "cmd/commands.h"
#include "cmd/dispatch.h"
#include "cmd/exit.h"
#include "cmd/fieldreader.h"
#include "cmd/macros.h"
#include "cmd/parser.h"
#include "cmd/settings.h"
#include "cmd/xxstring.h"
#include "sys/console.h"
#include "sys/files/filenum.h"

#define READLINELEN 4062     // a READ line, its NUL included

static const kwentry oktab[] = {
    {"no", 0, 0},
    {"ok", 1, 0},
    {"yes", 1, 0},
};

void stripbraces(char *s)
{
    if (!s)
        return;
    size_t n = strlen(s);
    if (n < 2 || s[0] != '{' || s[n - 1] != '}')
        return;
    // Only a pair that encloses the whole text: "{a} {b}" stays.
    int depth = 0;
    for (size_t i = 0; i < n - 1; i++) {
        if (s[i] == '{')
            depth++;
        else if (s[i] == '}' && --depth == 0)
            return;
    }
    memmove(s, s + 1, n - 2);
    s[n - 2] = '\0';
}

// What the user typed is a value: nothing of it stays in the parser's
// buffers, where later records of the command would find it.
static void askforget()
{
    cmstart(conkbd);
    memset(atmbuf, 0, ATMBL);
    memset(atxbuf, 0, CMDBL + 1);
}

// The value stored, or an empty one removing the variable.
static void askstore(char *name, const char *value)
{
    if (*value) {
        success = addmac(name, value) >= 0;
    } else {
        delmac(name);
        success = 1;
    }
}

static int doread(char *name)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    if (zisopen(ZREADFN) != 1) {
        printf("?Read file not open\n");
        success = 0;
        return 0;
    }
    static char buf[READLINELEN];
    if (zsinl(ZREADFN, buf, sizeof buf) < 0) {
        zclosefn(ZREADFN);
        delmac(name);
        success = 0;
        return 0;
    }
    success = addmac(name, buf) >= 0;
    memset(buf, 0, sizeof buf);
    return 0;
}

static int dogetok()
{
    for (;;) {
        cmstart(1);
        if (showprompt)
            prompt(nullptr);
        int y = cmkey(oktab, sizeof oktab / sizeof oktab[0], "", "", xxstring);
        intrpoint();
        if (y == CM_EMPTY) {
            printf("Please respond Yes or No\n");
            continue;
        }
        if (y == CM_EOF)
            return y;
        if (y < 0 || cmcfm() < 0)
            continue;
        return y;
    }
}

// The reply as typed: the whole line without its end, nothing evaluated.
static void replyline(char *out, size_t size)
{
    snprintf(out, size, "%s", cmdbuf);
    size_t n = strlen(out);
    while (n > 0 && (out[n - 1] == '\r' || out[n - 1] == '\n'))
        out[--n] = '\0';
}

static int doreply(int cx, char *name)
{
    cmstart(cx != XXASKQ);
    if (cx == XXASKQ)
        concooked();
    if (showprompt)
        prompt(nullptr);
    int recall = on_recall, quote = cmgetquote();
    on_recall = 0;
    cmsetquote(0);
    // The fields are read to the line's end but not taken as a text, which
    // would trim the blanks the user typed around the reply.
    int x;
    do {
        x = gtword();
        intrpoint();   // Ctrl-C wakes the read as an edit; it is taken here
        if (x == CM_REPARSE)
            cmreset();
        else if (x == GW_HELP)
            printf(" Please respond.\n");
    } while (x != GW_EOL && (x >= 0 || x == CM_REPARSE));
    on_recall = recall;
    cmsetquote(quote);
    if (cx == XXASKQ)
        printf("\r\n");
    if (x == CM_EOF) {
        success = 0;
        return 0;
    }
    if (x < 0)
        return x;
    static char reply[CMDBL + 1];
    replyline(reply, sizeof reply);
    askstore(name, reply);
    memset(reply, 0, sizeof reply);
    return 0;
}

static int dogetc(char *name)
{
    if (showprompt)
        prompt(nullptr);
    int c = cm_getc();
    intrpoint();
    printf("\r\n");
    if (c < 0) {
        success = 0;
        return 0;
    }
    char text[2] = {(char)c, '\0'};
    askstore(name, text);
    return 0;
}

int doask(int cx)
{
    char name[ATMBL] = "";
    char *s;
    int x;
    if (cx != XXGOK) {
        if ((x = needfield("Variable name", "?Variable name required\n", &s, nullptr)) < 0)
            return x;
        snprintf(name, sizeof name, "%s", s);
        int letter, sub;
        if ((x = parsevarname(name, &letter, &sub)) < 0)
            return x;
        if (cx == XXREA)
            return doread(name);
    }
    x = cmtxt("Prompt, enclose in { braces } to preserve\n"
              "leading and trailing spaces, precede question mark with backslash (\\).",
              cx == XXGOK ? "{ Yes or no? }" : "", &s, xxstring);
    if (x < 0)
        return x;
    askpromptsave();
    stripbraces(s);
    cmsetprompt(s);
    switch (cx) {
    case XXGOK:
        x = dogetok();
        if (x >= 0)
            success = x;
        break;
    case XXGETC:
        x = dogetc(name);
        break;
    default:
        x = doreply(cx, name);
        askforget();
        break;
    }
    askpromptrestore();
    return x;
}
