// Commands of the command language itself: ECHO, EXIT, HELP, SET, SHOW,
// labels and GOTO, END and STOP, DO, RETURN, DECLARE, EVALUATE and the rest.
#include <cstdio>
#include <cstring>

#include "cmd/cmdini.h"
#include "cmd/cmdline.h"
#include "cmd/cmdstack.h"
#include "cmd/commands.h"
#include "cmd/ctlflow.h"
#include "cmd/dispatch.h"
#include "cmd/exit.h"
#include "cmd/expr.h"
#include "cmd/help.h"
#include "cmd/log.h"
#include "cmd/macros.h"
#include "cmd/parser.h"
#include "cmd/set.h"
#include "cmd/settings.h"
#include "cmd/show.h"
#include "cmd/vars.h"
#include "cmd/xxstring.h"
#include "sys/startup.h"

// Parses and runs the commands that steer the command language, from output and help to jumps,
// macro calls and returns. A handler reads its fields with the cm functions; a negative code from
// them generally goes back to the caller, while the outcome of the command itself goes into the
// shared success flag. A field that is needed after a further parse step is copied first. Control
// commands work on the command stack: cmdlvl picks the current level, maclvl the arguments of the
// current macro, and popping a level ends a macro or command file.
#define LABLEN 50          // GOTO label

// Result text of the last EVALUATE, cut to 31 characters; empty when the expression gave no value.
char evalresult[32];
static char gotolabel[LABLEN + 1];
static kwentry domactab[MAC_MAX];

static const char *const notice[] = {
    "Palvex is a communications program for serial lines, modems and networks.",
    "It comes with no warranty of any kind.",
    "",
};

// Common ending for text that outgrows its buffer: the message is printed and success cleared
// here, so a caller only has to return the code.
int cmdtoolong()
{
    printf("?Command too long, maximum length: %d.\n", CMDBL);
    success = 0;
    return CM_REPORTED;
}

int doechocmd(int)
{
    char *s;
    int x = bracedtext("Text to be echoed", &s);
    if (x < 0)
        return x;
    printf("%s\n", s);
    return 1;
}

int doexitcmd(int)
{
    char dflt[16];
    // EXIT without a number ends with the status held in exitstatus, handed to the parser as its
    // default text.
    snprintf(dflt, sizeof dflt, "%d", exitstatus);
    int status;
    int x = cmnum("exit status code", dflt, 10, &status, xxstring);
    if (x < 0)
        return x;
    if ((x = cmcfm()) < 0)
        return x;
    // A refused close leaves the program running with success cleared. No return follows doexit,
    // so it must not come back.
    if (!confirmclose(0)) {
        success = 0;
        return 0;
    }
    doexit(status, -1);
}

int dohelpcmd(int)
{
    int x = cmkey2(cmdtab, ncmds, "Palvex command", "help", cmdtoks, xxstring);
    // A token has no keyword value, so it is mapped to a command code first: HELP ; is looked up
    // as XXCOM, just as HELP # is.
    if (x == CM_TOKEN) {
        switch (cmtokchk(cmdtoks)) {
        case '!': x = XXSHE; break;
        case '#':
        case ';': x = XXCOM; break;
        case ':': x = XXLBL; break;
        default:
            printf("\n?Invalid - %s\n", cmdbuf);
            return CM_ERROR;
        }
    }
    // Negative codes from cmkey2 are not caught above; dohelp receives them as well as command
    // codes.
    return dohelp(x);
}

int dosetcmd(int)
{
    int x = needkey(settab, nsettab, "Parameter", "?You must specify a parameter to set\n");
    if (x < 0)
        return x;
    int y = doset(x, 0);
    if (y == CM_EMPTY) {
        printf("?More fields required\n");
        return CM_REPORTED;
    }
    return y;
}

int doshowcmd(int)
{
    int x = cmkey(shotab, nshotab, "", "", xxstring);
    if (x < 0)
        return x;
    return doshow(x);
}

int docommentcmd(int)
{
    char *s;
    // The null evaluator leaves the text unevaluated, so a variable or function named in a comment
    // has no effect.
    int x = cmtxt("Text of comment line", "", &s, nullptr);
    return x < 0 ? x : 0;
}

int dolabelcmd(int)
{
    char *s;
    int x = needfield("label", "?Label name required\n", &s, xxstring);
    if (x < 0)
        return x;
    if ((x = cmcfm()) < 0)
        return x;
    // Passing a label leaves success alone, so a test after it still sees the outcome of the
    // command before.
    return 0;
}

int dogotocmd(int cx)
{
    char *s;
    int x = needfield("label", "?Label name required\n", &s, xxstring);
    if (x < 0)
        return x;
    // The copy is taken before cmcfm parses on; a longer label is cut to LABLEN characters.
    snprintf(gotolabel, sizeof gotolabel, "%s", s);
    if ((x = cmcfm()) < 0)
        return x;
    return dogoto(gotolabel, cx);
}

// The built-in macros that run loop and XIF bodies.
static int isbuilder(const char *name)
{
    // Four characters decide, so any name that begins with "_for" counts. A null name gives 0.
    return name && (strncmp(name, "_xif", 4) == 0 || strncmp(name, "_for", 4) == 0
                    || strncmp(name, "_whi", 4) == 0);
}

int doendcmd(int cx)
{
    int status;
    char *s;
    int x = cmnum("exit status code", "0", 10, &status, xxstring);
    if (x < 0)
        return x;
    if ((x = bracedtext("Message to print", &s)) < 0)
        return x;
    if (*s)
        printf("%s\n", s);
    // STOP leaves all levels at once, so there is no macro left to hand arguments back to.
    if (cx == XXSTO) {
        popall();
    } else {
        // END in a loop or XIF body ends the macro that holds the loop; the
        // body's \%0-\%9 go back to that macro as _putargs does.
        while (maclvl > 0 && cmdstk[cmdlvl].kind == CS_MACRO
               && isbuilder(m_arg[maclvl - 1][0])) {
            // maclvl is the body, maclvl - 1 the built-in macro and maclvl - 2 the macro that
            // holds the loop. With the body at level 2, the arguments go from 2 to 0 and the two
            // pops remove body and built-in. The copy must come before the pops, while the body's
            // level is still current. Nested loops take another round.
            copyargs(maclvl, maclvl - 2);
            popclvl();
            popclvl();
        }
        popclvl();
    }
    // END 0, also the default, reports success; any other status, such as END 3, reports failure.
    success = status == 0;
    return success;
}

// The DO keyword table, from the macro table as it stands.
int domacro()
{
    if (nmacros < 1) {
        printf("\n?No macros defined\n");
        return CM_ERROR;
    }
    // Each keyword's value is its macro index, so the x that cmkey returns can go straight to
    // dodo.
    for (int i = 0; i < nmacros; i++)
        domactab[i] = {macrotable[i].name, i, macrotable[i].flags};
    int x = cmkey(domactab, nmacros, "macro", "", xxstring);
    if (x == CM_EMPTY) {
        printf("?Macro name required\n");
        return CM_REPORTED;
    }
    if (x < 0)
        return x;
    char *s;
    int y = cmtxt("optional arguments", "", &s, xxstring);
    if (y < 0)
        return y;
    if (dodo(x, s))
        return 1;
    success = 0;
    return 0;
}

int dodocmd(int)
{
    return domacro();
}

int dotestcmd(int)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    printf("cmdlvl = %d, tlevel = %d, maclvl = %d\n", cmdlvl, tlevel, maclvl);
    // maclvl is negative outside macros; the outermost macro is level 0, which is why the dump
    // below runs from 0 through maclvl.
    if (maclvl < 0) {
        printf("%s\n", "Call me from inside a macro and I'll dump the argument stack");
        return 0;
    }
    printf("Macro level: %d, ARGC = %d\n     ", maclvl, macroargc[maclvl]);
    for (int i = 0; i < NARGS; i++)
        printf("%7d", i);
    for (int l = 0; l <= maclvl; l++) {
        printf("\n%2d:  ", l);
        for (int i = 0; i < NARGS; i++)
            printf("%7s", m_arg[l][i] ? m_arg[l][i] : "(none)");
    }
    printf("\n");
    return 0;
}

int doversioncmd(int)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    printf("%s, for%s\n Numeric: %ld", vertext, " OS/2", vernum);
    printf("\n");
    showhelptext(notice);
    success = 1;
    return 0;
}

int doreturncmd(int)
{
    char *s;
    int x;
    // At level 0 there is nothing to pop, so RETURN only confirms and succeeds.
    if (cmdlvl == 0) {
        if ((x = cmcfm()) < 0)
            return x;
        success = 1;
        return 1;
    }
    switch (cmdstk[cmdlvl].kind) {
    case CS_TAKE:
        if ((x = cmtxt("optional return value", "", &s, xxstring)) < 0)
            return x;
        if ((x = cmcfm()) < 0)
            return x;
        // The value typed after RETURN is read but not used for a command file; only the level
        // ends.
        popclvl();
        success = 1;
        return 1;
    case CS_MACRO:
        // doreturn evaluates the value itself, once.
        if ((x = cmtxt("optional return value", "", &s, nullptr)) < 0)
            return x;
        return doreturn(s);
    default:
        return CM_ERROR;
    }
}

int dodeclarecmd(int)
{
    char *s;
    int x = needfield("Array name", "?Array name required\n", &s, nullptr);
    if (x < 0)
        return x;
    char ref[ATMBL];
    // arrayref needs the reference after cmcfm, hence the copy. It was read without evaluation, as
    // typed.
    snprintf(ref, sizeof ref, "%s", s);
    if ((x = cmcfm()) < 0)
        return x;
    int letter, n;
    if ((x = arrayref(ref, &letter, &n)) < 0)
        return x;
    // Every slot of a declared array is allocated, and freed again when it
    // is declared anew: a bound keeps one command from taking all memory.
    if (n > ARRAYDIMMAX) {
        printf("?Array dimension too large - at most %d\n", ARRAYDIMMAX);
        success = 0;
        return CM_REPORTED;
    }
    if (arraydcl(letter, n) < 0) {
        printf("?Declare failed\n");
        success = 0;
    } else {
        success = 1;
    }
    return 0;
}

int dosuspendcmd(int)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    printf("Sorry, this version of Palvex cannot be suspended\n");
    return 0;
}

int doxargscmd(int cx)
{
    debug(F100, "docmd XXGTA", "", 0);
    debug(F101, "docmd cx", "", cx);
    debug(F101, "docmd XXGTA maclvl", "", maclvl);
    int x = doxargs(cx);
    debug(F101, "docmd dogta returns", "", x);
    debug(F101, "docmd dogta maclvl", "", maclvl);
    return x;
}

int dohelptextcmd(int cx)
{
    return showhelptext(cx == XXINT ? introtext : newstext);
}

int doevaluatecmd(int)
{
    char *s;
    int x = cmtxt("Integer arithmetic expression", "", &s, xxstring);
    if (x < 0)
        return x;
    const char *r = evalexpr(s);
    // A null result is handled like an empty one: nothing is printed, evalresult is emptied and
    // success is 0. The text is tested and not its value, so a result of "0" is a success.
    if (!r)
        r = "";
    if (*r)
        printf("%s\n", r);
    snprintf(evalresult, sizeof evalresult, "%s", r);
    success = *r != '\0';
    return 0;
}
