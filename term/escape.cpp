// The escape commands: the letter typed after the CONNECT-mode escape character.
#include "term/sender.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "cmd/parser.h"
#include "cmd/settings.h"
#include "sys/line.h"
#include "term/connect.h"
#include "term/ringbell.h"
#include "term/status.h"
#include "term/verbs.h"
#include "term/vscrn.h"

#define ESCCODELEN 29          // characters typed after the backslash

static void prompt(int)
{
    endsession();
}

static void hangup(int)
{
    hangupsession();
}

static void quit(int)
{
    setconactive(0);
    conhangup = 1;
    conexit = 1;
    snprintf(conmsg, sizeof conmsg, "Hangup and quit.\n");
}

static void push(int)
{
    conpush();
}

static void printscreen(int)
{
    dumpscreen();
}

static void sendnull(int)
{
    sendkey(0);
}

static void shortbreak(int)
{
    ttbreak();
}

static void longbreak(int)
{
    ttlongbreak();
}

static void ayt(int)
{
    sendtncmd(TNC_AYT);
}

static void interrupt(int)
{
    sendtncmd(TNC_IP);
}

static void nothing(int)
{
}

// A backslash code typed on the status line, sent as one character.
static void backslash(int)
{
    char code[ESCCODELEN + 2] = "\\";
    int n = 0;
    sthelp[0] = '\0';
    snprintf(stexit, sizeof stexit, "Exit: ENTER");
    for (;;) {
        snprintf(sthost, sizeof sthost, "%s", code);
        VscrnIsDirty();
        int k = connextkey();
        if (k < 0)
            return;
        k &= cmdmask;
        if (k == '\r' || k == '\n')
            break;
        if (k == 8 || k == 127) {
            if (n > 0)
                code[n--] = '\0';
            continue;
        }
        if (n < ESCCODELEN) {
            code[++n] = (char)k;
            code[n + 1] = '\0';
        }
    }
    const char *p = code;
    int c = xxesc(&p);
    // A code with something after it is no code: nothing of it is sent.
    if (c < 0 || *p)
        ringbell(2);
    else
        sendkey(c);
}

struct escrow {
    int key;                  // the letter (lower case)
    int ctrl;                 // its control character too, 0 none
    void (*fn)(int key);
};

static const escrow esctab[] = {
    {'c', 3, prompt}, {'u', 0, hangup},   {'q', 0, quit},         {'!', 0, push},
    {'f', 0, printscreen}, {'0', 0, sendnull}, {'b', 2, shortbreak},  {'l', 12, longbreak},
    {'a', 0, ayt},        {'i', 0, interrupt}, {'\\', 0, backslash},  {' ', 0, nothing},
};

void escommand(int key)
{
    if (key < 0)
        return;
    if (key == escchar) {
        sendchar(key);
        return;
    }
    int k = key < 0x100 ? tolower(key) : key;
    for (const escrow &e : esctab)
        if (k == e.key || (e.ctrl && k == e.ctrl)) {
            e.fn(k);
            return;
        }
    ringbell(2);
}
