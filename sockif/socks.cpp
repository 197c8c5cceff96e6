// The SOCKS 4 client: set-up, the rule file, the decision, and the
// connect through the server.
#include "sockif/socks.h"

#include "platform/clock.h"
#include "platform/sock.h"
#include "sockif/qxoaddr.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define SOCKS_LINELEN 1023   // a line is read 1022 characters at a time
// Eight fixed bytes, the user name and its closing NUL must fit.
#define SOCKS_REQLEN 100     // the request with the user name
#define SOCKS_REPLYLEN 8
#define SOCKS_GRANTED 90
#define SOCKS_USERLEN 64

int usesocks = 0;
int usesocksns = 0;
uint32_t socks_server = 0;
char *socks_def_server = nullptr;
char username[SOCKS_USERLEN];
config **socks_rules = nullptr;
int Ntries = 0;

// Ports travel in network order.
static uint16_t swapport(uint16_t v)
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return __builtin_bswap16(v);
#else
    return v;
#endif
}

static uint32_t socks_ns;
// The resolver's setting before SOCKS_init changes it, kept so that socks_systemns can put it
// back.
static int server_count;
static uint32_t default_server;
// Slots allocated in socks_rules; the first Ntries of them are filled.
static int rulesroom;

// A host's first address, else the dotted form; 0 when neither.
static uint32_t hostaddr(const char *name)
{
    char canon[256];
    uint32_t a;
    if (sk_hostbyname(name, canon, sizeof canon, &a, 1) > 0)
        return a;
    return sk_inetaddr(name);
}

static int usable(uint32_t a)
{
    // 0 means no address was found or set, and all ones is what sk_inetaddr gives for text that is
    // no address.
    return a != 0 && a != 0xFFFFFFFFu;
}

int SOCKS_init()
{
    socks_server = 0;
    socks_ns = 0;
    usesocks = usesocksns = 0;
    // Must come before sk_nsset below, or the system's own name server would be lost.
    sk_nsget(&server_count, &default_server);
    const char *u = std::getenv("USER");
    std::snprintf(username, sizeof username, "%s", u ? u : "os2user");
    const char *srv = std::getenv("SOCKS_SERVER");
    if (srv) {
        std::free(socks_def_server);
        socks_def_server = strdup(srv);
        socks_server = hostaddr(srv);
    }
    if (usable(socks_server)) {
        usesocks = 1;
        const char *ns = std::getenv("SOCKS_NS");
        // SOCKS_NS is itself looked up through the system's name server, because the switch
        // follows only when the address is usable.
        if (ns && usable(socks_ns = hostaddr(ns))) {
            sk_nsset(1, socks_ns);
            usesocksns = 1;
        }
    }
    if (usesocks) {
        std::printf("Palvex is SOCKS 4.2 enabled\n");
        // The result is not needed: with no rules in the table SOCKS_validate sends every
        // destination through the server. Host names in the rules are already looked up through
        // SOCKS_NS here, if one was set.
        SOCKS_read_config();
    }
    return usesocks;
}

void socks_systemns(int on)
{
    if (!usesocksns)
        return;
    if (on)
        sk_nsset(server_count, default_server);
    else
        sk_nsset(1, socks_ns);
}

int SOCKS_mkargs(char *line, char **args)
{
    int n = 0;
    char *p = line;
    for (;;) {
        while (*p == ' ')
            p++;
        if (!*p)
            return n;
        // Fields past the limit are counted but not stored, so a caller must compare the count
        // with SOCKS_MAXARGS before it trusts args to be complete.
        if (n < SOCKS_MAXARGS)
            args[n] = p;
        n++;
        while (*p && *p != ' ')
            p++;
        if (*p)
            *p++ = '\0';
    }
}

int SOCKS_getquad(const char *text, uint32_t *addr)
{
    // sk_inetaddr's all ones also means failure, so the one text that really stands for it is
    // recognised first. A host mask in a rule depends on this.
    if (std::strcmp(text, "255.255.255.255") == 0) {
        *addr = 0xFFFFFFFFu;
        return 1;
    }
    uint32_t a = sk_inetaddr(text);
    if (a == 0xFFFFFFFFu)
        return 0;
    *addr = a;
    return 1;
}

int SOCKS_getaddr(const char *text, uint32_t *addr)
{
    // The dotted form is tried first, so a plain address needs no name lookup; network names come
    // last.
    if (SOCKS_getquad(text, addr))
        return 1;
    char canon[256];
    if (sk_hostbyname(text, canon, sizeof canon, addr, 1) > 0)
        return 1;
    return sk_netbyname(text, addr);
}

long SOCKS_getport(const char *text)
{
    uint16_t port;
    if (sk_servbyname(text, "tcp", &port))
        return port;
    // At most five digits reach strtol, so it cannot overflow; 70000 passes this test and is
    // refused by the range check below.
    if (!*text || std::strspn(text, "0123456789") != std::strlen(text) || std::strlen(text) > 5)
        return -1;
    long v = std::strtol(text, nullptr, 10);
    if (v > 65535)
        return -1;
    return (long)swapport((uint16_t)v);
}

// Each rule owns its three strings and came from new, while the table came from realloc, hence the
// mix of free and delete.
void SOCKS_freerules()
{
    for (int i = 0; i < Ntries; i++) {
        config *c = socks_rules[i];
        std::free(c->userlist);
        std::free(c->serverlist);
        std::free(c->cmdp);
        delete c;
    }
    std::free(socks_rules);
    socks_rules = nullptr;
    // rulesroom has to fall to 0 together with Ntries, or addrule would take the freed table for
    // one with room and write through null.
    Ntries = rulesroom = 0;
}

static int addrule(const config &r)
{
    // The table grows 16, 32, 64 and so on. If realloc fails the old table stays valid and 0 is
    // returned.
    if (Ntries == rulesroom) {
        int room = rulesroom ? rulesroom * 2 : 16;
        config **t = (config **)std::realloc(socks_rules, (size_t)room * sizeof *t);
        if (!t)
            return 0;
        socks_rules = t;
        rulesroom = room;
    }
    // The copy takes over the string pointers of r, so the caller must not free them after
    // success.
    socks_rules[Ntries++] = new config(r);
    return 1;
}

static char *copytext(const char *s)
{
    return s ? strdup(s) : nullptr;
}

// e_nil has no word: it is the value for a rule without a comparison.
static const struct {
    const char *word;
    unsigned char tst;
} comparisons[] = {
    {"eq", e_eq}, {"neq", e_neq}, {"lt", e_lt}, {"gt", e_gt}, {"le", e_le}, {"ge", e_ge},
};

// One line of the rule file, counted from 1: a rule is added, or its fault
// is reported and the line skipped.
static void ruleline(char *line, int lineno, const char *file)
{
    char *cmd = nullptr;
    // Only the part before ':' is split into fields. A '#' before the colon ends the line, while
    // one after it belongs to the command text.
    for (char *p = line; *p; p++) {
        if (*p == '\t')
            *p = ' ';
        if (*p == '#' || *p == '\n' || *p == '\r') {
            *p = '\0';
            break;
        }
        if (*p == ':') {
            *p = '\0';
            cmd = p + 1;
            for (char *q = cmd; *q; q++)
                if (*q == '\n' || *q == '\r') {
                    *q = '\0';
                    break;
                }
            break;
        }
    }
    char *args[SOCKS_MAXARGS];
    int n = SOCKS_mkargs(line, args);
    if (n == 0)
        return;
    // Checked before args is read: with more than SOCKS_MAXARGS fields some were never stored. The
    // fullest rule has exactly seven: action, "@=" servers, "*=" users, destination, mask,
    // comparison and port.
    if (n < 3 || n > SOCKS_MAXARGS) {
        std::printf("Invalid entry at line %d in file %s\n", lineno, file);
        return;
    }
    config r = {};
    const char *servers = nullptr, *users = nullptr;
    int i = 0;
    if (std::strcmp(args[0], "sockd") == 0) {
        r.action = SOCKS_SOCKD;
    } else if (std::strncmp(args[0], "sockd@", 6) == 0) {
        r.action = SOCKS_SOCKD;
        servers = args[0] + 6;
    } else if (std::strcmp(args[0], "direct") == 0) {
        r.action = SOCKS_DIRECT;
    } else if (std::strcmp(args[0], "deny") == 0) {
        r.action = SOCKS_DENY;
    } else {
        std::printf("Invalid sockd/direct/deny field at line %d in file %s\n", lineno, file);
        return;
    }
    i = 1;
    // The server list may come as "sockd@list" or as a separate "@=list" field. The second form is
    // looked for only if the first was not used; otherwise "@=" would be taken as the destination.
    if (r.action == SOCKS_SOCKD && !servers && i < n && std::strncmp(args[i], "@=", 2) == 0)
        servers = args[i++] + 2;
    if (i < n && std::strncmp(args[i], "*=", 2) == 0)
        users = args[i++] + 2;
    // A destination and a mask, then either nothing or a comparison and its port.
    if (n - i != 2 && n - i != 4) {
        std::printf("Invalid entry at line %d in file %s\n", lineno, file);
        return;
    }
    if (!SOCKS_getaddr(args[i], &r.daddr)) {
        std::printf("illegal destination field at line %d in file %s\n", lineno, file);
        return;
    }
    // The mask must be dotted, as SOCKS_getquad looks up no names.
    if (!SOCKS_getquad(args[i + 1], &r.dmask)) {
        std::printf("illegal destination mask at line %d in file %s\n", lineno, file);
        return;
    }
    r.tst = e_nil;
    if (n - i == 4) {
        int found = 0;
        for (auto &c : comparisons)
            if (std::strcmp(args[i + 2], c.word) == 0) {
                r.tst = c.tst;
                found = 1;
            }
        if (!found) {
            std::printf("Invalid comparison at line %d in file %s\n", lineno, file);
            return;
        }
        long port = SOCKS_getport(args[i + 3]);
        if (port < 0) {
            std::printf("Invalid port number at line %d in file %s\n", lineno, file);
            return;
        }
        r.dport = (uint16_t)port;
    }
    // The three texts point into the caller's line buffer, which the next line overwrites, so the
    // rule gets copies of its own.
    r.serverlist = copytext(servers);
    r.userlist = copytext(users);
    r.cmdp = copytext(cmd);
    // The rule was not stored, so its copies still belong to this function.
    if (!addrule(r)) {
        std::free(r.serverlist);
        std::free(r.userlist);
        std::free(r.cmdp);
    }
}

int SOCKS_read_config()
{
    const char *etc = std::getenv("ETC");
    if (!etc)
        return -1;
    char file[512];
    std::snprintf(file, sizeof file, "%s/socks.conf", etc);
    FILE *f = std::fopen(file, "r");
    if (!f) {
        // file is rewritten with the second name, so the messages below name the file that was
        // really opened.
        std::snprintf(file, sizeof file, "%s/socks.cnf", etc);
        f = std::fopen(file, "r");
    }
    if (!f)
        return -1;
    char line[SOCKS_LINELEN];
    int lineno = 0;
    while (std::fgets(line, sizeof line, f)) {
        lineno++;
        size_t len = std::strlen(line);
        // A full buffer without a newline means the line goes on. Its remainder is read away, so
        // lineno stays right for the lines after it.
        if (len == sizeof line - 1 && line[len - 1] != '\n') {
            // The rest of an over-long line is no rule of its own.
            std::printf("Invalid entry at line %d in file %s\n", lineno, file);
            int c;
            while ((c = std::fgetc(f)) != EOF && c != '\n')
                ;
            continue;
        }
        ruleline(line, lineno, file);
    }
    std::fclose(f);
    if (Ntries == 0) {
        std::printf("No valid entires in file %s\n", file);
        return -1;
    }
    return 0;
}

// Both ports must be in host order, since less and greater mean nothing on swapped bytes: on a
// little-endian machine 80 reads as 20480 and 1024 as 4.
static int porttest(unsigned char tst, uint16_t port, uint16_t dport)
{
    switch (tst) {
    case e_eq: return port == dport;
    case e_neq: return port != dport;
    case e_lt: return port < dport;
    case e_gt: return port > dport;
    case e_le: return port <= dport;
    case e_ge: return port >= dport;
    default: return 1;
    }
}

int SOCKS_validate(uint32_t addr, uint16_t port)
{
    uint16_t p = swapport(port);
    for (int i = 0; i < Ntries; i++) {
        const config *c = socks_rules[i];
        if ((addr & c->dmask) == (c->daddr & c->dmask) && porttest(c->tst, p, swapport(c->dport)))
            return c->action;
    }
    return SOCKS_SOCKD;
}

// All of buf onto the socket, whether it blocks or not.
static int sendall(int s, const char *buf, int n, const struct timespec &due)
{
    while (n > 0) {
        int w = sk_send(s, buf, (size_t)n);
        if (w > 0) {
            buf += w;
            n -= w;
            continue;
        }
        if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return -1;
        // Reached when the socket takes nothing more for now. The wait gets only the time left
        // until due, so repeated short sends cannot stretch the limit.
        if (sk_wait(s, 0, 1, clock_msleft(due)) <= 0) {
            errno = ETIMEDOUT;
            return -1;
        }
    }
    return 0;
}

// The whole reply, or -1: the server closed first, or took too long.
static int readreply(int s, unsigned char *reply, const struct timespec &due)
{
    int got = 0;
    // The reply may come in pieces, say 3 bytes and then 5. Waiting before each read keeps a
    // blocking socket from hanging past the deadline.
    while (got < SOCKS_REPLYLEN) {
        int r = sk_wait(s, 1, 0, clock_msleft(due));
        if (r <= 0) {
            errno = r == 0 ? ETIMEDOUT : errno;
            return -1;
        }
        // Never asks for more than the reply still lacks, so bytes the destination sends right
        // after it stay in the socket for the caller.
        int n = sk_recv(s, reply + got, (size_t)(SOCKS_REPLYLEN - got));
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n <= 0) {
            errno = n == 0 ? ECONNRESET : errno;
            return -1;
        }
        got += n;
    }
    return 0;
}

// On success s behaves like a socket connected to name itself. On failure it is left open and
// remains the caller's to close.
int socks_connect(int s, const qx_sockaddr *name)
{
    uint16_t port = qx_port(name);
    uint32_t addr = qx_addr(name);
    switch (SOCKS_validate(addr, port)) {
    case SOCKS_DENY: errno = ECONNREFUSED; return -1;
    case SOCKS_DIRECT: return sk_connect(s, addr, port);
    default: break;
    }
    if (sk_connect(s, socks_server, swapport(SOCKS_PORT)) < 0)
        return -1;
    char req[SOCKS_REQLEN];
    req[0] = 4;
    req[1] = 1;
    // Port and address are already in network order, as the request wants them, and are copied
    // unswapped.
    std::memcpy(req + 2, &port, 2);
    std::memcpy(req + 4, &addr, 4);
    int ulen = (int)std::strlen(username);
    // Leaves room for the 8 bytes before the name and the NUL after it. The name "os2user" makes a
    // request of 16 bytes.
    if (ulen > SOCKS_REQLEN - 9)
        ulen = SOCKS_REQLEN - 9;
    std::memcpy(req + 8, username, (size_t)ulen);
    req[8 + ulen] = '\0';
    // One deadline covers sending the request and reading the reply; it starts after the
    // connection to the server is made.
    struct timespec due = clock_deadline(SOCKS_REPLYWAIT);
    unsigned char reply[SOCKS_REPLYLEN];
    if (sendall(s, req, 9 + ulen, due) < 0 || readreply(s, reply, due) < 0)
        return -1;
    // A refusal by the server gives the same errno as a deny rule, so callers see both as a
    // refused connection.
    if (reply[1] != SOCKS_GRANTED) {
        errno = ECONNREFUSED;
        return -1;
    }
    return 0;
}
