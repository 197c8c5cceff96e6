// SET KEY and SET MOUSE: definitions of keys and mouse events.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmd/cmdini.h"
#include "cmd/fieldreader.h"
#include "cmd/log.h"
#include "cmd/set.h"
#include "cmd/settings.h"
#include "cmd/show.h"
#include "cmd/xxstring.h"
#include "sys/console.h"
#include "term/keys.h"
#include "term/mouse.h"

// The doubled copy must leave room for its evaluation in the same buffer.
enum { KEYDEFMAX = 2041 };

// Binds keys and mouse events to a character, a verb or a string. Both commands read the
// definition with keydefread, which leaves the evaluated text in the shared buffer line, and then
// sort it by length and by keydefverb. Empty text restores the default, one character is stored as
// its code, a verb as 0x4000 plus its table value, and other text as a heap copy. That copy is
// needed because line is reused by later commands.
static const char keyhelp[] =
    "key definition,\nor Ctrl-C to cancel this command,\nor Enter to restore default definition";
static const char mousehelp[] =
    "definition,\nor Ctrl-C to cancel this command,\nor Enter to restore default definition";

static int isk(char c)
{
    return c == 'K' || c == 'k';
}

int keydefread(const char *help, char **text)
{
    char *s;
    int x = cmtxt(help, "", &s, nullptr);
    if (x < 0)
        return x;
    cm_unbrace(s);
    // A verb reference must reach the result as it was typed, so its
    // backslash is doubled before the evaluation takes one away.
    int n = 0;
    // A doubled backslash is copied as a pair, so its second half is not taken for the start of a
    // verb reference when a K follows.
    for (const char *p = s; *p; p++) {
        int dbl = 0;
        if (p[0] == '\\' && p[1] == '\\') {
            if (n + 2 >= KEYDEFMAX)
                goto toolong;
            line[n++] = *p++;
            line[n++] = *p;
            continue;
        }
        if (p[0] == '\\' && (isk(p[1]) || (p[1] == '{' && isk(p[2]))))
            dbl = 1;
        // Both length tests keep n at 2040 or less, so the copy with its terminator takes at most
        // KEYDEFMAX bytes of line.
        if (n + 1 + dbl >= KEYDEFMAX)
            goto toolong;
        if (dbl)
            line[n++] = '\\';
        line[n++] = *p;
    }
    line[n] = '\0';
    {
        // The result goes behind the doubled copy in the same buffer. With n = 10 the copy fills
        // bytes 0 to 10, and the result starts at 11 with LINBUFSIZ - 11 bytes of room.
        char *dst = line + n + 1;
        int room = LINBUFSIZ - (n + 1);
        if (xxstring(line, &dst, &room) < 0)
            goto toolong;
    }
    *text = line + n + 1;
    return 1;
toolong:
    std::printf("?Key definition too long\n");
    return CM_REPORTED;
}

int keydefverb(const char *text)
{
    const char *p;
    if (text[0] == '\\' && isk(text[1]))
        p = text + 2;
    else if (text[0] == '\\' && text[1] == '{' && isk(text[2]))
        p = text + 3;
    else
        return -1;
    char name[64];
    std::snprintf(name, sizeof name, "%s", p);
    if (text[1] == '{') {
        // The braced form must end in its closing brace, which is cut off before the lookup.
        // "\{Kabc}" looks up "abc", while "\{Kabc" gives -1 and the callers store it as ordinary
        // text.
        size_t n = std::strlen(name);
        if (n == 0 || name[n - 1] != '}')
            return -1;
        name[n - 1] = '\0';
    }
    return kwexact(kverbs, name, nkverbs);
}

// Each return from dosetkey after the prompt was replaced has to pass through here. Without
// interactive, saved was never filled and must not be used.
static void restoreprompt(int interactive, const char *saved)
{
    if (interactive)
        cmsetprompt(saved);
}

int dosetkey()
{
    int kc;
    int x = cmnum("numeric key code, or the word CLEAR,", "", 10, &kc, evalfn);
    if (x < 0 && x != CM_EMPTY && debuglogon)
        debug(F111, "SET KEY", atmbuf, x);
    // A word that is not a number may still be CLEAR. The typed length is the compare length, so
    // "cl" is enough, and more than 5 characters are refused.
    if (x == CM_ERROR) {
        int n = (int)std::strlen(atmbuf);
        if (n == 0 || xxstrcmp(atmbuf, "clear", n) != 0 || n > 5)
            return CM_ERROR;
        if ((x = cmcfm()) < 0)
            return x;
        // Every key goes back to sending its own code and loses its string before keymapinit runs,
        // so this loop cannot overwrite what keymapinit sets.
        for (int i = 0; i < KMSIZE; i++) {
            keymap[i] = (unsigned short)i;
            std::free(macrotab[i]);
            macrotab[i] = nullptr;
        }
        keymapinit();
        return 1;
    }
    int interactive = 0;
    if (x == CM_EMPTY) {
        std::printf(" Press key to be defined: ");
        std::fflush(stdout);
        // Stays -1 when there is no console keyboard, which leads to the error message below.
        kc = -1;
        if (conkbd) {
            conbinary();
            kc = congetkey(0);
            concooked();
        }
        if (kc < 0) {
            std::printf("?Error reading key\n");
            return 0;
        }
        showkey(kc);
        interactive = 1;
    } else if (x < 0) {
        return x;
    }
    if (kc < 0 || kc >= KMSIZE) {
        std::printf("?key code must be between 0 and %d\n", KMSIZE - 1);
        return CM_REPORTED;
    }
    if (kc == escchar) {
        std::printf("Sorry, %d is the CONNECT-mode escape character\n", kc);
        return CM_REPORTED;
    }
    char saved[PROMPTL];
    if (interactive) {
        cmgetprompt(saved, sizeof saved);
        cmsetprompt(" Enter new definition: ");
    }
    char *def;
    // A failed read is repeated only for a key that was pressed. With a key code on the command
    // line, at end of input, or after a reported error, the command ends and the old definition
    // stays.
    for (;;) {
        if (interactive) {
            cmstart(conkbd);
            prompt(nullptr);
        }
        x = keydefread(keyhelp, &def);
        if (x > 0)
            break;
        if (!interactive || x == CM_EOF || x == CM_REPORTED) {
            restoreprompt(interactive, saved);
            return x;
        }
    }
    std::free(macrotab[kc]);
    macrotab[kc] = nullptr;
    size_t len = std::strlen(def);
    if (len == 0) {
        keymap[kc] = (unsigned short)kc;
    } else if (len == 1) {
        // The cast keeps a character above 127 in the range 128 to 255 instead of sign-extending
        // it.
        keymap[kc] = (unsigned char)def[0];
    } else {
        int v = keydefverb(def);
        if (v >= 0) {
            // The 0x4000 bit tells a verb from a plain code: verb value 5 is stored as 0x4005.
            keymap[kc] = (unsigned short)(0x4000 | v);
            if (debuglogon)
                debug(F101, "set key kverb lookup", "", v);
        } else {
            keymap[kc] = (unsigned short)kc;
            // without memory for it the key keeps sending itself
            macrotab[kc] = strdup(def);
        }
    }
    restoreprompt(interactive, saved);
    return 1;
}

int setmouse()
{
    static const kwentry moutab[] = {{"activate", 0, 0}, {"button", 1, 0}, {"clear", 2, 0}};
    static const kwentry buttons[] = {
        {"1", 0, 0}, {"2", 1, 0}, {"3", 2, 0}, {"one", 0, 1}, {"three", 2, 1}, {"two", 1, 1},
    };
    // The values are bits, alt 1, ctrl 2 and shift 4, so ctrl-shift is 6. The events use steps of
    // 8 above them.
    static const kwentry modifiers[] = {
        {"alt", 1, 0}, {"alt-shift", 5, 0}, {"ctrl", 2, 0}, {"ctrl-alt", 3, 0},
        {"ctrl-alt-shift", 7, 0}, {"ctrl-shift", 6, 0}, {"none", 0, 0}, {"shift", 4, 0},
    };
    static const kwentry events[] = {{"click", 0, 0}, {"double-click", 8, 0}, {"drag", 16, 0}};
    int y = cmkey(moutab, 3, "", "", evalfn);
    if (y < 0)
        return y;
    if (y == 0)
        return setonoff(&tt_mouse);
    if (y == 2) {
        int x = cmcfm();
        if (x < 0)
            return x;
        mousemapinit(-1, -1);
        return 1;
    }
    int b = cmkey(buttons, 6, "Button number, one of the following", "1", evalfn);
    if (b < 0)
        return b;
    int m = cmkey(modifiers, 8, "Keyboard modifier, one of the following", "none", evalfn);
    if (m < 0)
        return m;
    int e = cmkey(events, 3, "", "click", evalfn);
    if (e < 0)
        return e;
    char *def;
    int x = keydefread(mousehelp, &def);
    if (x < 0)
        return x;
    // Ctrl-shift with drag gives 6 | 16 = 22, the column of this event in the button's row.
    int ev = m | e;
    mouseentry &me = mousemap[b][ev];
    // Only a string entry owns memory, so it is freed before the entry is overwritten.
    if (me.type == ME_STRING)
        std::free(me.str);
    me = mouseentry{ME_NONE, 0, nullptr};
    size_t len = std::strlen(def);
    if (len == 0) {
        mousemapinit(b, ev);
    } else if (len == 1) {
        me = mouseentry{ME_CHAR, (unsigned char)def[0], nullptr};
    } else {
        int v = keydefverb(def);
        if (v >= 0) {
            me = mouseentry{ME_VERB, 0x4000 | v, nullptr};
            if (debuglogon)
                debug(F101, "set key kverb lookup", "", v);
        } else {
            char *copy = strdup(def);
            if (copy)
                me = mouseentry{ME_STRING, 0, copy};
            else
                mousemapinit(b, ev);
        }
    }
    return 1;
}
