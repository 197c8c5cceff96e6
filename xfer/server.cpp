// Server services: each generic command is checked against its switch and
// the name rule, then answered in its ACK, as a text transfer, or with an
// error packet; every ending returns the server to idle.
#include "xfer/server.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "charset/charset.h"
#include "charset/csdesc.h"
#include "cmd/cmdline.h"
#include "cmd/exit.h"
#include "cmd/log.h"
#include "cmd/logcmd.h"
#include "cmd/macros.h"
#include "cmd/remote.h"
#include "cmd/settings.h"
#include "cmd/xxstring.h"
#include "platform/proc.h"
#include "sys/files/files.h"
#include "sys/process.h"
#include "xfer/buffers.h"
#include "xfer/display.h"
#include "xfer/encode.h"
#include "xfer/packet.h"
#include "xfer/params.h"
#include "xfer/protocol.h"
#include "xfer/send.h"
#include "xfer/statetab.h"

const char *xtext = "";
int srvbinary = -1;

namespace {

// Each service's switch and the text that refuses it while it is off.
struct service {
    int action;
    const int *enabled;
    const char *disabled;
};

const service services[] = {
    {PA_GCWD, &en_cwd, "REMOTE CD disabled"},
    {PA_GPWD, &en_cwd, "REMOTE CD disabled"},
    {PA_GDIR, &en_dir, "REMOTE DIRECTORY disabled"},
    {PA_GDELETE, &en_del, "REMOTE DELETE disabled"},
    {PA_GFINISH, &en_fin, "FINISH disabled"},
    {PA_GBYE, &en_bye, "BYE disabled"},
    {PA_GRENAME, &en_ren, "REMOTE RENAME disabled"},
    {PA_GCOPY, &en_cop, "REMOTE COPY disabled"},
    {PA_GSET, &en_set, "REMOTE SET disabled"},
    {PA_GTYPE, &en_typ, "REMOTE TYPE disabled"},
    {PA_GSPACE, &en_spa, "REMOTE SPACE disabled"},
    {PA_GWHO, &en_who, "REMOTE WHO disabled"},
};

const char *const helptext =
    "Palvex Server REMOTE Commands:\r\n"
    "\r\n"
    "GET files  REMOTE CD [dir]         REMOTE DIRECTORY [files]\r\n"
    "SEND files REMOTE COPY [f1] [f2]   REMOTE HOST command\r\n"
    "FINISH     REMOTE PRINT files      REMOTE TYPE files\r\n"
    "BYE        REMOTE RENAME [f1] [f2] REMOTE SET parameter value\r\n"
    "           REMOTE SPACE [dir]      REMOTE QUERY type variable\r\n"
    "           REMOTE DELETE files     REMOTE ASSIGN variable value\r\n"
    "           REMOTE HELP\r\n"
    "\r\n";

// --- the arguments of a generic command ---

// A counted field: its length character says how much follows (94 at most).
enum { FIELDMAX = 95 };

struct fields {
    const char *p;      // the next length character
    const char *end;    // the end of what the packet decoded to
};

// The next field into out; a field that runs past the packet's data is cut
// there, a missing one is empty. -1 when the length character is no length
// or the field holds a NUL.
int nextfield(fields *f, char *out)
{
    out[0] = '\0';
    if (f->p >= f->end || !*f->p)
        return 0;
    int len = unchar((unsigned char)*f->p++);
    if (len < 0 || len >= FIELDMAX)
        return -1;
    if (len > f->end - f->p)
        len = (int)(f->end - f->p);
    if (memchr(f->p, '\0', (size_t)len))
        return -1;
    memcpy(out, f->p, (size_t)len);
    out[len] = '\0';
    f->p += len;
    return 0;
}

// The arguments after the command letter, bounded by the decoded length.
fields srvfields()
{
    fields f{srvbuf, srvbuf};
    if (!srvbuf || !srvptr || srvptr < srvbuf || srvptr > srvbuf + srvbufsiz)
        return f;
    f.end = srvptr;
    if (f.p < f.end)
        f.p++;
    return f;
}

int badform()
{
    return srvfail("Badly formed server command");
}

// --- replies ---

// The ACK carries text when it fits one packet, else the text goes as a
// transfer of its own (with a line end, as a reply on the screen has).
int textreply(const char *text, const char *failure)
{
    if (encstr(text) == 0) {
        ack1(encdata);
        return serve_return();
    }
    static char copy[ZMAXPATH + 4];
    snprintf(copy, sizeof copy, "%s\r\n", text);
    if (sndtext(copy) <= 0)
        return srvfail(failure);
    protostate = PS_SEND_INIT;
    return PS_STAY;
}

// A text transfer from file 2 (already bound) or from memory: text mode for
// this transaction only.
int startreply(const char *title)
{
    static char t[64];
    // the title travels in the X header, which must fit the smallest packet
    size_t n = strlen(title);
    if (n < sizeof t)
        memcpy(t, title, n + 1);
    else
        snprintf(t, sizeof t, "%.*s...", (int)sizeof t - 4, title);
    xtext = t;
    xpktflag = 1;
    nfils = 0;
    cmarg2 = "";
    if (srvbinary < 0)
        srvbinary = binary;
    binary = 0;
    return sinit();
}

// A command's argument vector: fixed words, then names that nothing reads
// as options, redirections or further commands.
enum { SRVMAXARGS = 1024, SRVARGSPACE = 65536 };
const char *av[SRVMAXARGS + 1];
char avtext[SRVARGSPACE];
int nav;
size_t avused;

void avreset()
{
    nav = 0;
    avused = 0;
    av[0] = nullptr;
}

int avadd(const char *s)
{
    size_t n = strlen(s) + 1;
    if (nav >= SRVMAXARGS || avused + n > sizeof avtext)
        return -1;
    char *p = avtext + avused;
    memcpy(p, s, n);
    avused += n;
    av[nav++] = p;
    av[nav] = nullptr;
    return 0;
}

int byname(const void *a, const void *b)
{
    return strcmp(*(const char *const *)a, *(const char *const *)b);
}

// The names a specification stands for: its matches when it has wildcards
// and any match, else the specification itself. -1 when they do not fit.
int avnames(const char *spec)
{
    static char name[ZMAXPATH + 1];
    if (zhaswild(spec)) {
        int n = zxpand(spec);
        if (n < 0)
            return -1;
        if (n > 0) {
            int first = nav;
            while (znext(name) > 0)
                if (avadd(name) < 0)
                    return -1;
            // in name order, as a command processor gives them
            qsort(av + first, (size_t)(nav - first), sizeof av[0], byname);
            return 0;
        }
    }
    return avadd(spec);
}

// The command line shown as the reply's title.
const char *avtitle()
{
    static char t[256];
    size_t o = 0;
    t[0] = '\0';
    for (int i = 0; i < nav && o + 1 < sizeof t; i++) {
        int w = snprintf(t + o, sizeof t - o, "%s%s", i ? " " : "", av[i]);
        if (w < 0)
            break;
        o += (size_t)w;
    }
    return t;
}

// Runs the vector with its output as file 2 and starts the reply under
// title; 1 started.
int runreply(const char *title)
{
    if (zxcmdv(ZXINFN, av) <= 0)
        return 0;
    if (startreply(title) > 0)
        return 1;
    zclosefn(ZXINFN);
    return 0;
}

// A host command that lists, shows or deletes files: the command, "--",
// then the names of the argument.
int filecmd(const char *const *words, const char *arg, const char *failure)
{
    if (!srvname(arg))
        return srvfail("Access denied");
    avreset();
    for (const char *const *w = words; *w; w++)
        avadd(*w);
    if (*arg && (avadd("--") < 0 || avnames(arg) < 0))
        return srvfail(failure);
    if (!runreply(avtitle()))
        return srvfail(failure);
    protostate = PS_SEND_INIT;
    return PS_STAY;
}

// --- the services ---

int s_cd(fields *f)
{
    char dir[FIELDMAX];
    if (nextfield(f, dir) < 0)
        return badform();
    // cwd takes the counted form: the length character and the name
    char counted[FIELDMAX + 1];
    snprintf(counted, sizeof counted, "%c%s", tochar((int)strlen(dir)), dir);
    if (!cwd(counted))
        return srvfail("Can't change directory");
    return serve_return();
}

int s_pwd()
{
    const char *d = zgtdir();
    if (!d)
        return srvfail("Can't get current directory");
    return textreply(d, "Can't get current directory");
}

int s_directory(fields *f)
{
    char arg[FIELDMAX];
    if (nextfield(f, arg) < 0)
        return badform();
    static const char *const ls[] = {"ls", "-l", nullptr};
    return filecmd(ls, arg, "Can't list directory");
}

int s_delete(fields *f)
{
    char arg[FIELDMAX];
    if (nextfield(f, arg) < 0)
        return badform();
    if (!*arg)
        return srvfail("Can't remove file");
    static const char *const rm[] = {"rm", nullptr};
    return filecmd(rm, arg, "Can't remove file");
}

int s_type(fields *f)
{
    char arg[FIELDMAX];
    if (nextfield(f, arg) < 0)
        return badform();
    if (!*arg)
        return srvfail("Can't type file");
    static const char *const cat[] = {"cat", nullptr};
    return filecmd(cat, arg, "Can't type file");
}

int s_finish()
{
    ackempty();
    screen(XD_DONE, 0, 0, "");
    return 0;
}

[[noreturn]] void s_bye()
{
    ackempty();
    screen(XD_DONE, 0, 0, "");
    exitclean();
    if (debuglogon)
        debug(F100, "Palvex BYE", "", 0);
    *debuglogname = '\0';
    debuglogon = 0;
    zclosefn(ZDEBUGFN);
    zexit();
}

int s_help()
{
    if (sndtext(helptext) <= 0)
        return srvfail("Can't send help");
    protostate = PS_SEND_INIT;
    return PS_STAY;
}

// RENAME and COPY: two names, both under the name rule, never replacing.
int s_twonames(fields *f, int (*op)(const char *, const char *), const char *failure)
{
    char from[FIELDMAX], to[FIELDMAX];
    if (nextfield(f, from) < 0 || nextfield(f, to) < 0)
        return badform();
    if (!srvname(from) || !srvname(to))
        return srvfail("Access denied");
    if (!*from || !*to || op(from, to) < 0)
        return srvfail(failure);
    ackempty();
    return serve_return();
}

int s_set(fields *f)
{
    if (!remset(f->p < f->end ? f->p : ""))
        return srvfail("Unknown REMOTE SET parameter");
    ackempty();
    return serve_return();
}

// An argument of SPACE names a drive (empty, one character, or a letter and
// a colon); anything longer is a directory, which only CD's switch allows.
int s_space(fields *f)
{
    char arg[FIELDMAX];
    if (nextfield(f, arg) < 0)
        return badform();
    size_t n = strlen(arg);
    int drive = n <= 1 || arg[1] == ':';
    if (!drive && !en_cwd)
        return srvfail("Access denied");
    if (sndspace(drive && n ? toupper((unsigned char)arg[0]) : 0) <= 0)
        return srvfail("Can't send space");
    protostate = PS_SEND_INIT;
    return PS_STAY;
}

// WHO with a user name lists that user's sessions: the lines of who whose
// first word is the name; the name itself reaches no command.
int s_who(fields *f)
{
    char user[FIELDMAX];
    if (nextfield(f, user) < 0)
        return badform();
    static const char *const who[] = {"who", nullptr};
    FILE *in = os2_popenv(who);
    if (!in)
        return srvfail("Can't do who command");
    static char text[16384];
    size_t used = 0;
    char l[1024];
    text[0] = '\0';
    while (fgets(l, sizeof l, in)) {
        size_t k = strcspn(l, "\r\n");
        l[k] = '\0';
        size_t w = strcspn(l, " \t");
        if (*user && (w != strlen(user) || strncmp(l, user, w) != 0))
            continue;
        if (used + k + 3 > sizeof text)
            break;
        memcpy(text + used, l, k);
        used += k;
        memcpy(text + used, "\r\n", 3);
        used += 2;
    }
    os2_pclose(in);
    if (sndtext(text) <= 0)
        return srvfail("Can't do who command");
    xtext = "who";
    protostate = PS_SEND_INIT;
    return PS_STAY;
}

// The value of a variable of the server: \v(name) for K, an environment
// variable for S, \m(name) for G; a name that begins with a backslash is an
// expression of its own. Text from the peer is evaluated without functions
// or environment variables.
int s_query(fields *f)
{
    if (!en_que)
        return srvfail("REMOTE QUERY disabled");
    char kind[FIELDMAX], name[FIELDMAX];
    if (nextfield(f, kind) < 0 || nextfield(f, name) < 0)
        return badform();
    querybufp = querybuf;
    rqcount = 0;
    querybuf[0] = '\0';
    enum { QLIMIT = 4096 };
    if (name[0] != '\\' && (kind[0] == 'S' || kind[0] == 's') && !kind[1]) {
        const char *v = *name ? getenv(name) : nullptr;
        if (v && strlen(v) > QLIMIT)
            return srvfail("Value too long");
        snprintf(querybuf, QUERYBUFSIZ, "%s", v ? v : "");
    } else {
        char expr[FIELDMAX + 8];
        if (name[0] == '\\')
            snprintf(expr, sizeof expr, "%s", name);
        else if ((kind[0] == 'K' || kind[0] == 'k') && !kind[1])
            snprintf(expr, sizeof expr, "\\v(%s)", name);
        else if ((kind[0] == 'G' || kind[0] == 'g') && !kind[1])
            snprintf(expr, sizeof expr, "\\m(%s)", name);
        else
            return srvfail("Can't get value");
        char *dest = querybuf;
        int space = QLIMIT + 1;
        if (xxstrpeer(expr, &dest, &space) < 0)
            return srvfail(space <= 1 ? "Value too long" : "Can't get value");
    }
    if (encstr(querybuf) == 0) {
        ack1(encdata);
        return serve_return();
    }
    if (sndtext(querybuf) <= 0)
        return srvfail("Can't send value");
    protostate = PS_SEND_INIT;
    return PS_STAY;
}

int s_assign(fields *f)
{
    if (!en_asg)
        return srvfail("REMOTE ASSIGN disabled");
    char name[FIELDMAX], value[FIELDMAX];
    if (nextfield(f, name) < 0 || nextfield(f, value) < 0)
        return badform();
    // A name the program runs by itself would let the peer run commands here
    // with REMOTE HOST disabled.
    if (!*name || macrunsitself(name) || addmac(name, value) < 0)
        return srvfail("REMOTE ASSIGN failed");
    ackempty();
    return serve_return();
}

int s_variable(fields *f)
{
    char form[FIELDMAX];
    if (nextfield(f, form) < 0)
        return badform();
    if (!strcmp(form, "Q"))
        return s_query(f);
    if (!strcmp(form, "S"))
        return s_assign(f);
    return badform();
}

// --- REMOTE SET ---

enum { RS_NUMBER, RS_BCHECK, RS_PKTLEN, RS_TIMEOUT, RS_CSET, RS_WINDOW };

// One parameter code: the settings it writes (one or two), how its value is
// read, and the range a number must lie in (hi -1: no upper bound).
struct remsetrow {
    int code;
    int *var1, *var2;
    int kind;
    int lo, hi;
};

const remsetrow remsettab[] = {
    {132, &atcapr, nullptr, RS_NUMBER, 0, -1},
    {232, &atcapr, nullptr, RS_NUMBER, 0, -1},
    {133, &attr_len_in, &attr_len_out, RS_NUMBER, 0, -1},
    {148, &attr_len_in, &attr_len_out, RS_NUMBER, 0, -1},
    {233, &attr_len_in, &attr_len_out, RS_NUMBER, 0, -1},
    {248, &attr_len_in, &attr_len_out, RS_NUMBER, 0, -1},
    {134, &attr_type_in, &attr_type_out, RS_NUMBER, 0, -1},
    {234, &attr_type_in, &attr_type_out, RS_NUMBER, 0, -1},
    {135, &attr_date_in, &attr_date_out, RS_NUMBER, 0, -1},
    {235, &attr_date_in, &attr_date_out, RS_NUMBER, 0, -1},
    {139, &attr_blk_in, &attr_blk_out, RS_NUMBER, 0, -1},
    {239, &attr_blk_in, &attr_blk_out, RS_NUMBER, 0, -1},
    {141, &attr_enc_in, &attr_enc_out, RS_NUMBER, 0, -1},
    {241, &attr_enc_in, &attr_enc_out, RS_NUMBER, 0, -1},
    {142, &attr_disp_in, &attr_disp_out, RS_NUMBER, 0, -1},
    {242, &attr_disp_in, &attr_disp_out, RS_NUMBER, 0, -1},
    {145, &attr_sysid_in, &attr_sysid_out, RS_NUMBER, 0, -1},
    {245, &attr_sysid_in, &attr_sysid_out, RS_NUMBER, 0, -1},
    {147, &attr_sysinfo_in, &attr_sysinfo_out, RS_NUMBER, 0, -1},
    {247, &attr_sysinfo_in, &attr_sysinfo_out, RS_NUMBER, 0, -1},
    {300, &binary, nullptr, RS_NUMBER, 0, 3},
    {301, &fnconv, nullptr, RS_NUMBER, 0, -1},
    {302, &fncact, nullptr, RS_NUMBER, 0, 6},
    {310, &keepincomplete, nullptr, RS_NUMBER, 0, -1},
    {311, &fblksiz, nullptr, RS_NUMBER, 0, -1},
    {312, &frecl, nullptr, RS_NUMBER, 0, -1},
    {313, &frecfm, nullptr, RS_NUMBER, 0, -1},
    {314, &fcctl, nullptr, RS_NUMBER, 0, -1},
    {315, &forg, nullptr, RS_NUMBER, 0, -1},
    {400, &bctr, nullptr, RS_BCHECK, 1, 4},
    {401, &urpsiz, nullptr, RS_PKTLEN, 10, 9024},
    {402, &rcvtimeout, nullptr, RS_TIMEOUT, 0, 94},
    {403, &retrylimit, nullptr, RS_NUMBER, 0, 94},
    {404, &srvtimeout, nullptr, RS_NUMBER, 0, -1},
    {405, &tcharset, nullptr, RS_CSET, 0, -1},
    {406, &wslotr, nullptr, RS_WINDOW, 0, 32},
};

// A decimal number of at most nine digits; -1 for anything else.
int decimal(const char *s)
{
    size_t n = strlen(s);
    if (n == 0 || n > 9 || !isdigits(s))
        return -1;
    return atoi(s);
}

// The transfer set a value names: its registration (what our own client
// sends), its keyword, or nothing for transparent; -1 unknown.
int xfercs(const char *v)
{
    if (!*v)
        return XCS_TRANSPARENT;
    for (int t = 0; t < NXFERCS; t++)
        if (tcsinfo[t].designator[0] && !strcmp(v, tcsinfo[t].designator))
            return t;
    char word[FIELDMAX];
    snprintf(word, sizeof word, "%s", v);
    int x;
    int t = kwlookup(tcstab, word, ntcstab, &x);
    return t >= 0 && t < NXFERCS ? t : -1;
}

int remsetn(fields *f)
{
    char codetext[FIELDMAX], value[FIELDMAX];
    if (nextfield(f, codetext) < 0 || nextfield(f, value) < 0)
        return 0;
    int code = decimal(codetext);
    const remsetrow *r = nullptr;
    for (const remsetrow &row : remsettab)
        if (row.code == code)
            r = &row;
    if (!r)
        return 0;
    if (debuglogon)
        debug(F111, "remset", value, code);
    int v;
    switch (r->kind) {
    case RS_BCHECK:
        v = value[0] == 'B' || value[0] == 'b' ? 4 : decimal(value);
        break;
    case RS_CSET:
        v = xfercs(value);
        if (v < 0)
            return 0;
        tcharset = v;
        return 1;
    default:
        v = decimal(value);
        break;
    }
    if (r->kind == RS_WINDOW && v == 0)
        v = 1;
    if (v < r->lo || (r->hi >= 0 && v > r->hi))
        return 0;
    switch (r->kind) {
    case RS_PKTLEN:
        urpsiz = adjpkl(v, wslotr, bigrbsiz);
        rpsiz = urpsiz > 94 ? 94 : urpsiz;
        return 1;
    case RS_TIMEOUT:
        rcvtimeout = chktimo(v, stimo_user);
        if (rcvtimeout > 94)
            rcvtimeout = 94;
        return 1;
    case RS_WINDOW:
        wslotr = v;
        swcapr = 1;
        urpsiz = adjpkl(urpsiz, wslotr, bigrbsiz);
        if (rpsiz > urpsiz)
            rpsiz = urpsiz;
        return 1;
    }
    if (r->var1 == &fnconv)
        v = v ? 0 : 1;
    *r->var1 = v;
    if (r->var2)
        *r->var2 = v;
    if (r->var1 == &fncact && v <= 1)
        filewarning = v == 0;
    return 1;
}

}  // namespace

int srvname(const char *name)
{
    if (en_cwd || !name)
        return 1;
    char *base = nullptr;
    zstrip(name, &base);
    return base && strcmp(base, name) == 0 && strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

int srvgeneric(int a)
{
    for (const service &s : services)
        if (s.action == a && !*s.enabled)
            return srvfail(s.disabled);
    fields f = srvfields();
    switch (a) {
    case PA_GCWD: return s_cd(&f);
    case PA_GPWD: return s_pwd();
    case PA_GDIR: return s_directory(&f);
    case PA_GDELETE: return s_delete(&f);
    case PA_GFINISH: return s_finish();
    case PA_GBYE: s_bye();
    case PA_GHELP: return s_help();
    case PA_GRENAME: return s_twonames(&f, zrename, "Can't rename file");
    case PA_GCOPY: return s_twonames(&f, zcopy, "Can't copy file");
    case PA_GSET: return s_set(&f);
    case PA_GTYPE: return s_type(&f);
    case PA_GSPACE: return s_space(&f);
    case PA_GWHO: return s_who(&f);
    case PA_GQUERY: return s_variable(&f);
    default: return srvfail("Unimplemented REMOTE command");
    }
}

int syscmd(const char *prefix, const char *arg)
{
    if (!prefix || !*prefix)
        return 0;
    static char text[SRVARGSPACE / 2];
    int n = snprintf(text, sizeof text, "%s%s", prefix, arg ? arg : "");
    if (n < 0 || n >= (int)sizeof text)
        return 0;
    avreset();
    if (avadd(proc_shell()) < 0 || avadd("-c") < 0 || avadd(text) < 0)
        return 0;
    return runreply(text);
}

int cwd(const char *arg)
{
    const char *dir = arg && *arg ? arg + 1 : "";
    tlog(F110, "Directory requested: ", dir, 0);
    if (!zchdir(dir)) {
        tlog(F110, "Failed to change directory to", dir, 0);
        return 0;
    }
    const char *now = zgtdir();
    if (!now)
        now = "";
    if (encstr(now) == 0)
        ack1(encdata);
    else
        ackempty();
    screen(XD_CWD, 0, 0, now);
    tlog(F110, "Changed directory to", now, 0);
    return 1;
}

int sndspace(int drive)
{
    // There are no drives here: every form reports where files are written.
    (void)drive;
    static char text[64];
    snprintf(text, sizeof text, " Free space: %lldK\n", (long long)(diskfree(0) / 1024));
    int r = sndtext(text);
    if (r > 0)
        xtext = "free space";
    return r;
}

int sndtext(const char *text)
{
    memsrc = 1;
    memptr = text;
    int r = startreply(vertext);
    if (r <= 0) {
        memsrc = 0;
        memptr = nullptr;
    }
    return r;
}

int remset(const char *arg)
{
    if (!arg)
        return 0;
    fields f{arg, arg + strlen(arg)};
    return remsetn(&f);
}
