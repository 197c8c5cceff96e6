// TCP connections and their buffered input, and the TCP server.
//
// During CONNECT the line reader and the keyboard handler use the socket
// at once, and either may close it. So the socket is non-blocking, every
// call on it is short and counted, waits happen outside the count, and a
// close waits for the calls in progress before the handle is given back:
// a handle is never reused under a thread that still holds it.
#include "net/tcp.h"

#include "cmd/log.h"
#include "cmd/settings.h"
#include "net/binding.h"
#include "net/telnet.h"
#include "platform/thread.h"
#include "sys/line.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

int ttnet = 0;
int tcpsrv_fd = -1;
char hostipaddr[HOSTIPLEN];

#define HOSTCOPYLEN 100      // host name and service as given, with the NUL
#define WAITSLICE 1000       // ms of one wait, after which the socket is looked at again
#define NETWTMO 15000        // a send that moves nothing for this long has failed (ms)

static char ttibuf[TTIBUFL + 1];
static int ttibn;            // unread bytes
static int ttibp;            // the next one
static char tcphost[HOSTCOPYLEN];
static int srvport;          // the listening port, host order

static std::atomic<int> sockusers;

static int curfd()
{
    return std::atomic_ref<int>(ttyfd).load();
}

// The open socket for one short call; -1 when there is none. The section
// also holds off the signals that could jump out before sockput.
static int sockget()
{
    mustcomplete_begin();
    sockusers.fetch_add(1);
    int fd = curfd();
    if (fd < 0) {
        sockusers.fetch_sub(1);
        mustcomplete_end();
    }
    return fd;
}

static void sockput()
{
    sockusers.fetch_sub(1);
    mustcomplete_end();
}

// Ports travel in network byte order; the program shows and compares them in host order.
static uint16_t netorder(int port)
{
    unsigned char b[2] = {(unsigned char)(port >> 8), (unsigned char)port};
    uint16_t v;
    std::memcpy(&v, b, 2);
    return v;
}

static int hostorder(int32_t netport)
{
    uint16_t v = (uint16_t)netport;
    unsigned char b[2];
    std::memcpy(b, &v, 2);
    return b[0] << 8 | b[1];
}

// A port given as digits is 1..65535 and nothing else; any other text is a
// service name. 0 when neither gives a port.
static int getport(const char *service)
{
    if (*service >= '0' && *service <= '9') {
        long v = 0;
        for (const char *p = service; *p; p++) {
            if (*p < '0' || *p > '9')
                return 0;
            v = v * 10 + (*p - '0');
            if (v > 65535)
                return 0;
        }
        return (int)v;
    }
    qx_servent *s = socktab.getservbyname(service, "tcp");
    return s ? hostorder(s->s_port) : 0;
}

static void setipaddr(uint32_t addr)
{
    qx_in_addr a = {addr};
    const char *t = socktab.inet_ntoa(a);
    std::snprintf(hostipaddr, sizeof hostipaddr, "%s", t ? t : "");
}

static void trying()
{
    if (!quiet && hostipaddr[0])
        std::printf(" Trying %s...\n", hostipaddr);
}

static void fillsa(qx_sockaddr *sa, int port, uint32_t addr)
{
    std::memset(sa, 0, sizeof *sa);
    sa->sa_family = SI_AF_INET;
    uint16_t p = netorder(port);
    std::memcpy(sa->sa_data, &p, 2);
    std::memcpy(sa->sa_data + 2, &addr, 4);
}

// What every new connection gets: urgent data inline, a socket that never
// blocks, an empty buffer, and the start of TELNET negotiation.
static void connected(int nett, int *lcl)
{
    int one = 1;
    if (socktab.setsockopt(ttyfd, SI_SOL_SOCKET, SI_SO_OOBINLINE, (const char *)&one, 4) < 0)
        debug(F101, "tcp OOBINLINE failed", "", errno);
    if (socktab.ioctl(ttyfd, SI_FIONBIO, (char *)&one, 4) < 0)
        debug(F101, "tcp FIONBIO failed", "", errno);
    ttibn = ttibp = 0;
    ttnet = nett;
    tn_ini();
    if (*lcl < 0)
        *lcl = 1;
}

// What every open does first: only TCP/IP, the old connection closed, the
// name copied whole (a name that does not fit is refused with toolong).
static int openfirst(const char *name, int nett, const char *toolong)
{
    hostipaddr[0] = '\0';
    if (nett != NT_TCPIP)
        return -1;
    netclos();
    if (std::strlen(name) >= HOSTCOPYLEN) {
        std::fprintf(stderr, toolong, name);
        debug(F110, "tcp name too long", name, 0);
        return -1;
    }
    std::strcpy(tcphost, name);
    ttnproto = PROTO_NONE;
    return 0;
}

// The host's entry when it is a usable IPv4 one.
static qx_hostent *inethost(const char *name)
{
    qx_hostent *h = socktab.gethostbyname(name);
    if (!h || h->h_addrtype != SI_AF_INET || h->h_length != 4 || !h->h_addr_list || !h->h_addr_list[0])
        return nullptr;
    return h;
}

int netopen(char *name, int *lcl, int nett)
{
    debug(F101, "netopen nett", "", nett);
    if (openfirst(name, nett, "Can't get address for %s\n") < 0)
        return -1;

    char *colon = std::strchr(tcphost, ':');
    const char *service = "telnet";
    if (colon) {
        *colon = '\0';
        service = colon + 1;
    }
    debug(F110, "netopen service requested", service, 0);
    int port = getport(service);
    if (!port) {
        std::fprintf(stderr, "Cannot find port for service %s\n", service);
        debug(F110, "netopen can't get service", service, 0);
        return -1;
    }

    qx_hostent *h = inethost(tcphost);
    uint32_t addr;
    int next = 1;            // the entry's next address to try
    if (h) {
        std::snprintf(name, TTNAMLEN, "%s:%s", h->h_name, service);
        std::memcpy(&addr, h->h_addr_list[0], 4);
    } else {
        addr = socktab.inet_addr(tcphost);
        if (addr == 0xFFFFFFFFu) {
            std::fprintf(stderr, "Can't get address for %s\n", tcphost);
            debug(F110, "netopen can't get address", tcphost, 0);
            return -1;
        }
    }
    setipaddr(addr);
    trying();

    for (;;) {
        ttyfd = socktab.socket(SI_AF_INET, SI_SOCK_STREAM, 0);
        if (ttyfd < 0) {
            std::fprintf(stderr, "TCP socket error: %s\n", std::strerror(errno));
            debug(F101, "netopen socket error", "", errno);
            ttyfd = -1;
            return -1;
        }
        qx_sockaddr sa;
        fillsa(&sa, port, addr);
        if (socktab.connect(ttyfd, &sa, sizeof sa) == 0)
            break;
        int err = errno;
        std::fprintf(stderr, "%s\n", std::strerror(err));
        socktab.soclose(ttyfd);
        if (h && h->h_addr_list[next]) {
            std::memcpy(&addr, h->h_addr_list[next++], 4);
            setipaddr(addr);
            trying();
            continue;
        }
        ttyfd = -1;
        errno = err;
        debug(F101, "netopen connect errno", "", err);
        return -1;
    }
    if (port == 23)
        ttnproto = PROTO_TELNET;
    debug(F101, "netopen service", "", port);
    connected(nett, lcl);
    return 0;
}

// The address a server listens on: the setting, else every address.
static int listenaddr(uint32_t *addr)
{
    *addr = 0;
    if (!tcpsrvaddr[0])
        return 1;
    *addr = socktab.inet_addr(tcpsrvaddr);
    if (*addr != 0xFFFFFFFFu)
        return 1;
    qx_hostent *h = inethost(tcpsrvaddr);
    if (!h)
        return 0;
    std::memcpy(addr, h->h_addr_list[0], 4);
    return 1;
}

int tcpsrv_open(char *name, int *lcl, int nett)
{
    debug(F101, "tcpsrv_open nett", "", nett);
    if (openfirst(name, nett, "Cannot find port for service %s\n") < 0)
        return -1;

    if (tcpsrv_fd < 0) {
        char *colon = std::strchr(tcphost, ':');
        const char *service = colon ? colon + 1 : "palvex";
        int port = getport(service);
        if (!port) {
            std::fprintf(stderr, "Cannot find port for service %s\n", service);
            debug(F110, "tcpsrv_open can't get service", service, 0);
            return -1;
        }
        uint32_t addr;
        if (!listenaddr(&addr)) {
            std::fprintf(stderr, "Can't get address for %s\n", tcpsrvaddr);
            return -1;
        }
        tcpsrv_fd = socktab.socket(SI_AF_INET, SI_SOCK_STREAM, 0);
        if (tcpsrv_fd < 0) {
            std::fprintf(stderr, "TCP socket error: %s\n", std::strerror(errno));
            debug(F101, "tcpsrv_open socket error", "", errno);
            tcpsrv_fd = -1;
            return -1;
        }
        qx_sockaddr sa;
        fillsa(&sa, port, addr);
        if (socktab.bind(tcpsrv_fd, &sa, sizeof sa) < 0 || socktab.listen(tcpsrv_fd, 1) < 0) {
            int err = errno;
            std::fprintf(stderr, "%s\n", std::strerror(err));
            socktab.soclose(tcpsrv_fd);
            tcpsrv_fd = -1;
            ttyfd = -1;
            debug(F101, "tcpsrv_open bind/listen errno", "", err);
            return -1;
        }
        srvport = port;
    }

    std::printf("\nWaiting for a TCP/IP connection on port %d ...\n", srvport);
    qx_sockaddr peer;
    int len = sizeof peer;
    std::memset(&peer, 0, sizeof peer);
    int fd = socktab.accept(tcpsrv_fd, &peer, &len);
    if (fd < 0) {
        ttyfd = -1;
        debug(F101, "tcpsrv_open accept errno", "", errno);
        return -1;
    }
    ttyfd = fd;
    uint32_t from;
    uint16_t fromport;
    std::memcpy(&fromport, peer.sa_data, 2);
    std::memcpy(&from, peer.sa_data + 2, 4);
    setipaddr(from);
    std::printf("Connection from %s port %d\n", hostipaddr, hostorder(fromport));

    qx_servent *tel = socktab.getservbyname("telnet", "tcp");
    if (tel && hostorder(tel->s_port) == srvport)
        ttnproto = PROTO_TELNET;
    debug(F101, "tcpsrv_open service", "", srvport);
    connected(nett, lcl);
    return 0;
}

int netclos()
{
    debug(F100, "netclos", "", 0);
    int fd = std::atomic_ref<int>(ttyfd).exchange(-1);
    if (fd < 0)
        return 0;
    // The other thread's call in progress ends first; none of them blocks.
    while (sockusers.load() > 0)
        thread_sleep_ms(0);
    int r = socktab.soclose(fd);
    tn_init = 0;
    debug(F100, "netclose setting tn_init = 0", "", 0);
    hostipaddr[0] = '\0';
    return r;
}

// Bytes readable on the socket now; -1 when the connection has gone (an
// end of stream or an error shows as readable with nothing to read).
static int readable(int fd)
{
    int count = 0;
    if (socktab.ioctl(fd, SI_FIONREAD, (char *)&count, 4) < 0) {
        debug(F101, "nettchk socket_ioctl error", "", errno);
        return -1;
    }
    if (count > 0)
        return count;
    int s = fd;
    if (socktab.select(&s, 1, 0, 0, 0) != 1)
        return 0;
    if (socktab.ioctl(fd, SI_FIONREAD, (char *)&count, 4) < 0)
        return -1;
    return count > 0 ? count : -1;
}

int nettchk()
{
    debug(F101, "nettchk entry ttibn", "", ttibn);
    debug(F101, "nettchk entry ttibp", "", ttibp);
    int count = -1;
    int fd = sockget();
    if (fd >= 0) {
        count = readable(fd);
        sockput();
    }
    if (count < 0) {
        netclos();
        // What was read before the end is still there to be read.
        return ttibn > 0 ? ttibn : -1;
    }
    return ttibn + count;
}

int netinready()
{
    return ttibn;
}

// The connection is gone: a server waits for its next caller.
static int lost()
{
    ttclose();
    if (ttopenname[0] == '*') {
        char any[] = "*";
        int lcl = 1;
        os2_netopen(any, &lcl, NT_TCPIP);
        return -1;
    }
    return -2;
}

int ttbufr()
{
    if (ttnet != NT_TCPIP)
        return -1;
    if (ttibn > 0)
        return ttibn;
    int n = nettchk();
    if (n < 0)
        return lost();
    // Nothing yet: wait for it, a slice at a time, so a close from the
    // other thread is seen.
    while (n == 0) {
        int fd = curfd();
        if (fd < 0)
            return lost();
        int r = socktab.select(&fd, 1, 0, 0, WAITSLICE);
        if (r < 0)
            return lost();
        if (r == 1 && (n = nettchk()) < 0)
            return lost();
    }
    int got = -1, err = 0;
    int fd = sockget();
    if (fd >= 0) {
        got = socktab.recv(fd, ttibuf, n < TTIBUFL ? n : TTIBUFL, 0);
        err = errno;
        if (got > 0) {
            ttibp = 0;
            ttibn = got;
        }
        sockput();
    }
    if (got <= 0) {
        debug(F101, "ttbufr socket_read", "", got);
        debug(F101, "ttbufr socket_errno", "", err);
        if (nettchk() >= 0)
            return -1;
        return lost();
    }
    return ttibn;
}

int netinc(int timo)
{
    if (ttibn > 0) {
        if (debuglogon)
            debug(F000, "netinc char in buf", "", ttibuf[ttibp]);
        ttibn--;
        return (unsigned char)ttibuf[ttibp++];
    }
    debug(F101, "netinc goes to net, timo", "", timo);
    int fd = curfd();
    if (timo != 0 && fd >= 0) {
        long ms = timo > 0 ? timo * 1000L : -(long)timo * 10L;
        if (socktab.select(&fd, 1, 0, 0, ms) != 1) {
            debug(F100, "netinc timed out", "", 0);
            return -1;
        }
    }
    while (ttibn == 0) {
        if (ttbufr() < 0) {
            debug(F100, "netinc timed out", "", 0);
            return -1;
        }
    }
    ttibn--;
    return (unsigned char)ttibuf[ttibp++];
}

// The packet reader takes the buffer a run at a time, not through netinc
// byte by byte.
int netspan(const unsigned char **p)
{
    while (ttibn == 0) {
        int r = ttbufr();
        if (r < 0) {
            debug(F101, "netspan read failed", "", r);
            return r;   // -2: the connection is gone
        }
    }
    *p = (const unsigned char *)ttibuf + ttibp;
    return ttibn;
}

void netskip(int n)
{
    ttibp += n;
    ttibn -= n;
}

// One send of what the socket takes now, waiting while it takes nothing.
static int sendsome(const char *buf, int n, const char *what)
{
    long waited = 0;
    for (;;) {
        int r = -1, err = EBADF;
        int fd = sockget();
        if (fd >= 0) {
            r = socktab.send(fd, buf, n, 0);
            err = errno;
            sockput();
        }
        if (r > 0)
            return r;
        if (r < 0 && (err == EAGAIN || err == EWOULDBLOCK) && waited < NETWTMO) {
            int s = fd;
            socktab.select(&s, 0, 1, 0, WAITSLICE);
            waited += WAITSLICE;
            continue;
        }
        debug(F101, what, "", err);
        errno = err;
        return -1;
    }
}

int nettoc(int c)
{
    if (ttnet != NT_TCPIP)
        return -2;
    char b = (char)c;
    return sendsome(&b, 1, "nettoc socket_write error") > 0 ? 0 : -1;
}

int nettol(const char *buf, int n)
{
    if (ttnet != NT_TCPIP)
        return -2;
    if (n <= 0)
        return 0;
    return sendsome(buf, n, "nettol socket_write error");
}

int netflui()
{
    debug(F100, "netflui 1", "", 0);
    ttibn = ttibp = 0;
    // What waits now is dropped, a buffer at a time; what comes later stays.
    int n = nettchk();
    while (n > 0) {
        int fd = sockget();
        if (fd < 0)
            break;
        debug(F101, "netflui 2", "", n);
        int r = socktab.recv(fd, ttibuf, n < TTIBUFL ? n : TTIBUFL, 0);
        debug(F101, "netflui 3", "", r);
        sockput();
        if (r <= 0)
            break;
        n -= r;
    }
    return 0;
}

// The line layer's read: a lost connection is told from a time-out.
static int tcpinc(int timo)
{
    int c = netinc(timo);
    if (c >= 0)
        return c;
    return nettchk() < 0 ? -2 : -1;
}

static int tcpopen(char *name, int *lcl, int nett)
{
    return name[0] == '*' ? tcpsrv_open(name, lcl, nett) : netopen(name, lcl, nett);
}

const netops tcpops = {NT_TCPIP, &tcpip_avail, tcpopen, netclos, tcpinc, nettchk, nettoc, nettol, tn_sbreak, netflui};
