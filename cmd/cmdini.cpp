// Command-language initialisation.
#include "cmd/cmdini.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "cmd/cmdline.h"
#include "cmd/cmdstack.h"
#include "cmd/dispatch.h"
#include "cmd/exit.h"
#include "cmd/log.h"
#include "cmd/macros.h"
#include "cmd/parser.h"
#include "sys/files/files.h"
#include "sys/startup.h"
#include "term/connect.h"
#include "term/keys.h"
#include "term/mouse.h"

// Sets up the command language once at start-up: it allocates the key tables, the per-level arrays
// and the work buffers, makes the keyboard level 0 of the source stack, and defines the built-in
// macros and the argument array. An initialisation file, if one opens, is then pushed as level 1;
// no command of it runs here, since the command loop reads it later. The search leaves its result
// in the shared buffer line, so the buffers must exist before it. Lack of memory ends in fatal,
// while a missing file just leaves the keyboard as the source.
char *line = nullptr;
char *tmpbuf = nullptr;
char *apcbuf = nullptr;
const char *homedir = nullptr;

// The built-in macros, exactly as stored.
static const char ibmlinemode[] =
    "set parity mark, set dupl half, set handsh xon, set flow none";
// The message is echoed only when an argument was given, and the line is hung up only when
// \v(local) is not 0; stop 1 comes last because nothing after it would run.
static const char fataldef[] =
    "if def \\%1 echo \\%1, if not = \\v(local) 0 hangup, stop 1";
// The loop becomes a macro named after the command level, _for2 at level 2, so nested loops do not
// overwrite each other. \%1 names the variable, \%2 is its start, \%3 the limit, \%4 the step, \%5
// the comparison that leaves the loop and \%6 the body. Continue goes to inc, so the step is still
// added; break goes to bot, so _putargs still runs.
static const char *const forxdef[] = {
    "_assign _for\\v(cmdlevel) { _getargs,",
    "define \\\\\\%1 \\%2,:top,if \\%5 \\\\\\%1 \\%3 goto bot,",
    "\\%6,:inc,incr \\\\\\%1 \\%4,goto top,:bot,_putargs},",
    "def break goto bot, def continue goto inc,",
    "do _for\\v(cmdlevel) \\%1 \\%2 \\%3 \\%4 { \\%5 },_assign _for\\v(cmdlevel)",
    "",
};
// There is no exit test in the loop itself: \%1 or \%2 has to leave it, for instance by break,
// which goes to bot.
static const char *const whiledef[] = {
    "_assign _whi\\v(cmdlevel) {_getargs,",
    ":inc,\\%1,\\%2,goto inc,:bot,_putargs},",
    "_def break goto bot, _def continue goto inc,",
    "do _whi\\v(cmdlevel),_assign _whi\\v(cmdlevel)",
    "",
};
static const char *const xifdef[] = {
    "_assign _if\\v(cmdlevel) {_getargs,\\%1,_putargs},",
    "do _if\\v(cmdlevel),_assign _if\\v(cmdlevel)",
    "",
};

// The memory comes back zeroed, so table entries start as 0 or null. Callers use the result
// unchecked, which relies on fatal not returning.
static void *need(size_t size, const char *what)
{
    void *p = calloc(1, size);
    if (!p)
        fatal(what);
    return p;
}

static int isfile(const char *path)
{
    return access(path, R_OK) == 0;
}

// The name in the current directory, else in one of the directories that
// the environment variable lists; 1 with the path in out.
static int searchenv(const char *name, const char *var, char *out, size_t outlen)
{
    if (isfile(name)) {
        snprintf(out, outlen, "%s", name);
        return 1;
    }
    const char *list = getenv(var);
    if (!list)
        return 0;
    while (*list) {
        // With the list "/a::/b" the first entry has length 2 and gives "/a/" plus the name, the
        // empty entry is skipped, and the last one, having no colon after it, ends the loop.
        const char *end = strchr(list, ':');
        size_t len = end ? (size_t)(end - list) : strlen(list);
        if (len > 0) {
            // A path that would not fit is passed over, never cut.
            int n = snprintf(out, outlen, "%.*s/%s", (int)len, list, name);
            if (n > 0 && (size_t)n < outlen && isfile(out))
                return 1;
        }
        if (!end)
            break;
        list = end + 1;
    }
    out[0] = '\0';
    return 0;
}

// The program's own name with the extension "ini", in its directory.
static int besideprogram(char *out, size_t outlen)
{
    const char *exe = exepath();
    if (!exe || !*exe)
        return 0;
    const char *slash = strrchr(exe, '/');
    // The dot is looked for only after the last slash, so "/opt/v1.2/palvex" becomes
    // "/opt/v1.2/palvex.ini" and the directory's dot is left alone. Whether the file exists is not
    // tested here; the fopen in cmdini finds that out.
    const char *dot = strrchr(slash ? slash : exe, '.');
    size_t stem = dot ? (size_t)(dot - exe) : strlen(exe);
    int n = snprintf(out, outlen, "%.*s.ini", (int)stem, exe);
    return n > 0 && (size_t)n < outlen;
}

// The initialisation file's name into line; 0 when there is none.
static int findinit()
{
    // A name given by -y wins outright and is not tested, so no other place is searched when it
    // cannot be opened.
    if (rcflag) {
        snprintf(line, LINBUFSIZ, "%s", palvrc);
        return 1;
    }
    const char *env = getenv("PALVEX.INI");
    if (env && *env) {
        // A value that would not fit ends the search instead of being cut to some other file's
        // name.
        if (strlen(env) >= LINBUFSIZ)
            return 0;
        snprintf(line, LINBUFSIZ, "%s", env);
        return 1;
    }
    static const char *const vars[] = {"INIT", "DPATH", "PATH"};
    for (const char *v : vars)
        if (searchenv(palvrc, v, line, LINBUFSIZ))
            return 1;
    return besideprogram(line, LINBUFSIZ);
}

int ctlmacro(const char *name)
{
    static const struct {
        const char *name;
        const char *const *pieces;
    } ctl[] = {{"_forx", forxdef}, {"_xif", xifdef}, {"_while", whiledef}};
    for (const auto &m : ctl)
        if (strcmp(name, m.name) == 0) {
            // The longest name, "_while", needs 7 bytes with its NUL.
            char nm[8];
            snprintf(nm, sizeof nm, "%s", m.name);
            return addmmac(nm, (const char **)m.pieces);
        }
    return -1;
}

static void definebuiltins()
{
    char name[32];
    snprintf(name, sizeof name, "ibm-linemode");
    addmac(name, ibmlinemode);
    snprintf(name, sizeof name, "fatal");
    addmac(name, fataldef);
    ctlmacro("_forx");
    ctlmacro("_xif");
    ctlmacro("_while");
}

// \&@[] holds the command line's words, element 0 the program's name.
static void argvarray()
{
    char ref[32];
    int letter, index;
    snprintf(ref, sizeof ref, "\\&@[%d]", origargc);
    if (arrayref(ref, &letter, &index) < 0 || arraydcl(letter, index) < 0)
        return;
    // Element 0 is the program's name only while xargv still stands on the first word, so this
    // must run before cmdlin moves it.
    for (int i = 0; i < origargc && i < xargc; i++) {
        snprintf(ref, sizeof ref, "\\&@[%d]", i);
        addmac(ref, xargv[i]);
    }
}

void cmdini()
{
    keymap = (unsigned short *)need(KMSIZE * sizeof *keymap, "cmdini: no memory for keymap");
    macrotab = (char **)need(KMSIZE * sizeof *macrotab, "cmdini: no memory for macrotab");
    for (int i = 0; i < KMSIZE; i++)
        keymap[i] = (unsigned short)i;
    keymapinit();
    keynaminit();
    mousemapinit(-1, -1);
    mousenamesinit();

    if (cmbufsetup() < 0)
        fatal("Can't allocate command buffers!");
    // These arrays run in parallel, one entry per command level and all indexed by cmdlvl, so they
    // must share the size CMDSTKL.
    cmdstk = (cmdframe *)need(CMDSTKL * sizeof *cmdstk, "cmdini: no memory for cmdstk");
    ifcmd = (int *)need(CMDSTKL * sizeof(int), "cmdini: no memory for ifcmd");
    count = (int *)need(CMDSTKL * sizeof(int), "cmdini: no memory for count");
    iftest = (int *)need(CMDSTKL * sizeof(int), "cmdini: no memory for iftest");
    intime = (int *)need(CMDSTKL * sizeof(int), "cmdini: no memory for intime");
    inpcas = (int *)need(CMDSTKL * sizeof(int), "cmdini: no memory for inpcas");
    takerr = (int *)need(CMDSTKL * sizeof(int), "cmdini: no memory for takerr");
    merror = (int *)need(CMDSTKL * sizeof(int), "cmdini: no memory for merror");
    // The first prescan normally allocated this already, and a name from -y must survive.
    if (!palvrc) {
        palvrc = (char *)need(PALVRCLEN, "cmdini: no memory for palvrc");
        snprintf(palvrc, PALVRCLEN, "palvex.ini");
    }
    line = (char *)need(LINBUFSIZ, "cmdini: no memory for line");
    tmpbuf = (char *)need(LINBUFSIZ, "cmdini: no memory for tmpbuf");
    apcbuf = (char *)need(LINBUFSIZ, "cmdini: no memory for apcbuf");

    if (allocmtab() < 0)
        fatal("Can't allocate macro buffers!");

    // Every pushed level copies its settings from the one below, so level 0 has to hold valid
    // values first.
    ifcmd[0] = count[0] = iftest[0] = intime[0] = inpcas[0] = takerr[0] = merror[0] = 0;
    cmdlvl = 0;
    cmdstk[0] = {CS_KEYBOARD, 0};
    tlevel = -1;
    for (char *&t : takename) {
        free(t);
        t = nullptr;
    }

    cmsetprompt("Palvex>");

    initvars();
    definebuiltins();
    argvarray();

    ttgcwsiz();
    homedir = zhomedir();

    // Only the initialisation file is skipped; everything above is needed in any case.
    if (noinit)
        return;
    if (!findinit()) {
        debug(F100, "no init file", "", 0);
        return;
    }
    FILE *f = fopen(line, "r");
    if (!f) {
        debug(F110, "no init file", line, 0);
        return;
    }
    // Pushes the file as dotake would: index 0 in takefile, level 1 on the stack, IF state cleared
    // and the other settings inherited. popclvl later closes the file and frees the name. The name
    // is duplicated because line is a work buffer that other commands overwrite.
    tlevel = 0;
    takefile[0] = f;
    free(takename[0]);
    takename[0] = strdup(line);
    cmdlvl = 1;
    cmdstk[1] = {CS_TAKE, 0};
    ifcmd[1] = iftest[1] = 0;
    count[1] = count[0];
    intime[1] = intime[0];
    inpcas[1] = inpcas[0];
    takerr[1] = takerr[0];
    merror[1] = merror[0];
    debug(F110, "init file", line, 0);
}
