// The REXX interpreter (Regina, through its SAA interface), with the
// program's signal handlers kept apart from the interpreter's.
//
// The interpreter installs handlers of its own for Ctrl-C, hang-up and
// termination when it first starts, and leaves them installed. Ours jump
// back to the prompt (or end the program), and a jump out of the
// interpreter would leave it half-way through a REXX program. So every
// call into the interpreter gives our handlers back when it returns;
// while REXX code runs, these signals halt the REXX program through the
// interpreter's own handlers; and when the interpreter has returned, the
// signal that halted it goes on to ours.
#define INCL_REXXSAA
#include "platform/rexx.h"

#include <cctype>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <rexxsaa.h>
#include <unistd.h>

static_assert(sizeof(rxstring) == sizeof(RXSTRING) && offsetof(rxstring, len) == offsetof(RXSTRING, strlength)
                  && offsetof(rxstring, ptr) == offsetof(RXSTRING, strptr),
              "rxstring has the layout of the interface's string descriptor");

// The signals that the interpreter takes over, and Ctrl-Break, which it
// leaves alone but which must not jump out of it either.
static const int rxsigs[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
enum { NRXSIGS = sizeof rxsigs / sizeof rxsigs[0] };

// One running program. Frames nest when a command that a program sent runs
// another program.
struct rxframe {
    struct sigaction ours[NRXSIGS];     // the program's handlers
    struct sigaction theirs[NRXSIGS];   // the interpreter's, while a handler runs our commands
    volatile sig_atomic_t halted;       // the signal that halted the program, 0 none
    rxframe *outer;
};
static rxframe *cur;

// The interpreter's handlers, as it installed them.
static struct sigaction rexxact[NRXSIGS];

static int sigslot(int sig)
{
    for (int i = 0; i < NRXSIGS; i++)
        if (rxsigs[i] == sig)
            return i;
    return -1;
}

static void getacts(struct sigaction *acts)
{
    for (int i = 0; i < NRXSIGS; i++)
        if (sigaction(rxsigs[i], nullptr, &acts[i]) < 0)
            std::memset(&acts[i], 0, sizeof acts[i]);
}

// sigaction fails only for a bad signal number or address, which these are not.
static void setacts(const struct sigaction *acts)
{
    for (int i = 0; i < NRXSIGS; i++)
        sigaction(rxsigs[i], &acts[i], nullptr);
}

static int ishandler(const struct sigaction &a)
{
    if (a.sa_flags & SA_SIGINFO)
        return a.sa_sigaction != nullptr;
    return a.sa_handler != SIG_DFL && a.sa_handler != SIG_IGN;
}

static int ishaltwrap(const struct sigaction &a);

// The handlers that a call into the interpreter installed are its own: they
// are kept for haltwrap, and ours go back.
static void keeptheirs(const struct sigaction *before)
{
    struct sigaction now[NRXSIGS];
    getacts(now);
    for (int i = 0; i < NRXSIGS; i++)
        if (ishandler(now[i]) && !ishaltwrap(now[i]) && now[i].sa_handler != before[i].sa_handler)
            rexxact[i] = now[i];
    setacts(before);
}

// While REXX code runs: remember the signal, then let the interpreter halt
// the program. A signal it has no handler of its own for halts it as
// Ctrl-C does.
static void haltwrap(int sig, siginfo_t *info, void *ctx)
{
    if (cur)
        cur->halted = sig;
    int i = sigslot(sig);
    int as = sig;
    if (i < 0 || !ishandler(rexxact[i])) {
        i = sigslot(SIGINT);
        as = SIGINT;
    }
    if (!ishandler(rexxact[i]))
        RexxSetHalt((LONG)getpid(), 0);
    else if (rexxact[i].sa_flags & SA_SIGINFO)
        rexxact[i].sa_sigaction(as, info, ctx);
    else
        rexxact[i].sa_handler(as);
}

static int ishaltwrap(const struct sigaction &a)
{
    return (a.sa_flags & SA_SIGINFO) && a.sa_sigaction == haltwrap;
}

static void sethaltwrap()
{
    struct sigaction w;
    std::memset(&w, 0, sizeof w);
    w.sa_sigaction = haltwrap;
    w.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&w.sa_mask);
    for (int sig : rxsigs)
        sigaddset(&w.sa_mask, sig);
    for (int sig : rxsigs)
        sigaction(sig, &w, nullptr);
}

// Called by the interpreter before the program's first clause, after it
// installed any handlers of its own.
static LONG APIENTRY iniexit(LONG fn, LONG, PEXIT)
{
    if (fn == RXINI && cur) {
        keeptheirs(cur->ours);
        sethaltwrap();
    }
    return RXEXIT_NOT_HANDLED;
}

static char exitname[] = "PalvexSignals";
static int exitstate;    // 0 not tried, 1 registered, -1 refused

long rx_start(const char *text, size_t len, const char *name, const char *env, int calltype, short *rc,
              rxstring *result)
{
    rxframe f;
    getacts(f.ours);
    std::memcpy(f.theirs, f.ours, sizeof f.theirs);
    f.halted = 0;
    f.outer = cur;
    if (exitstate == 0) {
        exitstate = RexxRegisterExitExe(exitname, iniexit, nullptr) == RXEXIT_OK ? 1 : -1;
        keeptheirs(f.ours);
    }
    cur = &f;
    sethaltwrap();

    RXSTRING src[2];
    src[0].strptr = const_cast<char *>(text);
    src[0].strlength = len;
    src[1].strptr = nullptr;
    src[1].strlength = 0;
    RXSYSEXIT exits[2];
    exits[0].sysexit_name = exitname;
    exits[0].sysexit_code = RXINI;
    exits[1].sysexit_name = nullptr;
    exits[1].sysexit_code = RXENDLST;
    long r = (long)RexxStart(0, nullptr, name, src, env, calltype, exitstate == 1 ? exits : nullptr, rc,
                             reinterpret_cast<PRXSTRING>(result));
    // The interpreter hands back the tokenised program for a rerun; there is none.
    if (src[1].strptr)
        RexxFreeMemory(src[1].strptr);

    setacts(f.ours);
    cur = f.outer;
    if (f.halted)
        raise(f.halted);
    return r;
}

void rx_free(void *p)
{
    if (p)
        RexxFreeMemory(p);
}

int rx_setresult(rxstring *ret, const char *s, size_t n)
{
    if (ret->ptr && ret->len > n) {
        std::memcpy(ret->ptr, s, n);
        ret->ptr[n] = '\0';
        ret->len = n;
        return 0;
    }
    char *p = static_cast<char *>(RexxAllocateMemory(n + 1));
    if (!p) {
        ret->len = 0;
        return -1;
    }
    std::memcpy(p, s, n);
    p[n] = '\0';
    ret->ptr = p;
    ret->len = n;
    return 0;
}

void rx_ours()
{
    if (!cur)
        return;
    getacts(cur->theirs);
    setacts(cur->ours);
}

void rx_theirs()
{
    if (!cur)
        return;
    getacts(cur->ours);
    setacts(cur->theirs);
}

void rx_halt()
{
    RexxSetHalt((LONG)getpid(), 0);
}

// --- registrations ---

// The interpreter calls a registered entry with no word of ours, so each
// subcommand environment has a trampoline of its own; functions are told
// their name.
enum { NSUBCOMS = 4, NFUNCS = 8, RXNAMELEN = 32 };

template <typename F> struct rxslot {
    char name[RXNAMELEN];
    F fn;
};
static rxslot<rx_subcomfn> subs[NSUBCOMS];
static rxslot<rx_funcfn> funcs[NFUNCS];

template <int N> static APIRET APIENTRY subtramp(PRXSTRING cmd, PUSHORT flags, PRXSTRING ret)
{
    if (!subs[N].fn)
        return 1;
    return (APIRET)subs[N].fn(reinterpret_cast<rxstring *>(cmd), flags, reinterpret_cast<rxstring *>(ret));
}
static RexxSubcomHandler *const subtramps[NSUBCOMS] = {subtramp<0>, subtramp<1>, subtramp<2>, subtramp<3>};

static int samename(const char *a, const char *b)
{
    for (; *a && *b; a++, b++)
        if (std::tolower((unsigned char)*a) != std::tolower((unsigned char)*b))
            return 0;
    return *a == *b;
}

static APIRET APIENTRY functramp(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queue, PRXSTRING ret)
{
    for (const auto &f : funcs)
        if (f.fn && name && samename(f.name, name))
            return (APIRET)f.fn(name, argc, reinterpret_cast<rxstring *>(argv), queue,
                                reinterpret_cast<rxstring *>(ret));
    return 1;
}

// The slot that takes the handler for name: the one it had, else a free
// one; -1 when the name is too long or the table is full.
template <typename F, int N> static int slotfor(rxslot<F> (&tab)[N], const char *name, F fn)
{
    if (!name || std::strlen(name) >= RXNAMELEN)
        return -1;
    int at = -1;
    for (int i = 0; i < N && at < 0; i++)
        if (tab[i].fn && samename(tab[i].name, name))
            at = i;
    for (int i = 0; i < N && at < 0; i++)
        if (!tab[i].fn)
            at = i;
    if (at >= 0) {
        std::strcpy(tab[at].name, name);
        tab[at].fn = fn;
    }
    return at;
}

long rx_regsubcom(const char *env, rx_subcomfn fn)
{
    int at = slotfor(subs, env, fn);
    if (at < 0)
        return RXSUBCOM_NOEMEM;
    struct sigaction before[NRXSIGS];
    getacts(before);
    long r = (long)RexxRegisterSubcomExe(env, subtramps[at], nullptr);
    keeptheirs(before);
    return r;
}

long rx_regfunc(const char *name, rx_funcfn fn)
{
    if (slotfor(funcs, name, fn) < 0)
        return RXFUNC_NOMEM;
    struct sigaction before[NRXSIGS];
    getacts(before);
    long r = (long)RexxRegisterFunctionExe(name, functramp);
    keeptheirs(before);
    return r;
}
