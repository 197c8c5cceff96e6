// Binding the socket interface library at start-up.
#include "net/binding.h"

#include "cmd/log.h"
#include "net/netline.h"
#include "platform/dl.h"
#include "sys/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Picks a socket library at start-up and fills a table of function pointers for reaching it.
// os2_tcpipinit tries the file named by an environment variable, then a fixed list, until one
// loads; it then resolves the names in entries into socktab and calls the library's own
// initialiser. tcpip_avail becomes 1 only after that last step succeeds, so it, and not a filled
// slot, tells whether the table is ready. loaderr carries the reason of a failed load to the debug
// log.
sockentries socktab;
char tcpdllstatus[TCPDLLSTATUSLEN];

#define DLLPATHLEN 260

static void *libhandle;      // kept for the whole run

// The entry points in the order they are resolved.
static const struct {
    // Each name is paired with the address of its socktab member, so one loop can bind functions
    // of different types. A member without a row here would stay null.
    const char *name;
    void **slot;
} entries[] = {
    {"qx_sockinit", (void **)&socktab.sockinit},
    {"qx_connect", (void **)&socktab.connect},
    {"qx_bind", (void **)&socktab.bind},
    {"qx_listen", (void **)&socktab.listen},
    {"qx_accept", (void **)&socktab.accept},
    {"qx_ioctl", (void **)&socktab.ioctl},
    {"qx_recv", (void **)&socktab.recv},
    {"qx_select", (void **)&socktab.select},
    {"qx_send", (void **)&socktab.send},
    {"qx_setsockopt", (void **)&socktab.setsockopt},
    {"qx_socket", (void **)&socktab.socket},
    {"qx_soclose", (void **)&socktab.soclose},
    {"qx_gethostbyname", (void **)&socktab.gethostbyname},
    {"qx_getservbyname", (void **)&socktab.getservbyname},
    {"qx_inet_addr", (void **)&socktab.inet_addr},
    {"qx_inet_ntoa", (void **)&socktab.inet_ntoa},
};

// Start-up progress shows only while the debug log is open.
static void progress(const char *text)
{
    if (debuglogon)
        std::fputs(text, stdout);
}

static char loaderr[DLLPATHLEN];   // why the last load failed

// path must hold DLLPATHLEN bytes. It keeps the full name after the call, and the status text is
// made from it.
static void *loadfrom(const char *file, char *path)
{
    int n = std::snprintf(path, DLLPATHLEN, "%s%s", startupdir, file);
    // snprintf returns the length it wanted, without the NUL: 259 still fits the 260 bytes, 260 is
    // already cut. A cut name is not tried.
    if (n < 0 || n >= DLLPATHLEN) {
        std::snprintf(loaderr, sizeof loaderr, "%s", file);
        return nullptr;
    }
    return dl_load(path, loaderr, sizeof loaderr);
}

// The 16-bit stack's library is only of use with the stack's own module.
static int stack12()
{
    void *stack = dl_load("TCPIPDLL.DLL", loaderr, sizeof loaderr);
    return stack && dl_entry(stack, "_bsdselect");
}

int os2_tcpipinit()
{
    char path[DLLPATHLEN];
    // Cleared first, so that each failure return below leaves TCP/IP marked unavailable.
    tcpip_avail = 0;
    progress("  TCP/IP support...");
    debug(F100, "TCP/IP support...", "", 0);
    tcpdllstatus[0] = '\0';
    libhandle = nullptr;

    const char *var = std::getenv("QXTCPIPDLL");
    // A failed load here is not final: libhandle stays null and the list below is still tried. A
    // successful one skips the list.
    if (var) {
        libhandle = loadfrom(var, path);
        if (libhandle) {
            std::snprintf(tcpdllstatus, sizeof tcpdllstatus, "QXTCPIPDLL=%s", var);
            if (debuglogon)
                std::printf("QXTCPIPDLL=%s loaded...", var);
            debug(F100, "QXTCPIPDLL var loaded", "", 0);
        } else {
            debug(F100, "QXTCPIPDLL file not found", "", 0);
        }
    } else {
        debug(F100, "QXTCPIPDLL not defined", "", 0);
    }

    // The libraries in the order they are tried: file, log text, status text,
    // and what else must be there for the library to be of use.
    static const struct {
        const char *file;
        const char *what;
        const char *status;
        int (*needs)();
    } libs[] = {
        {"QXO32I20.DLL", "32bit IBM TCP/IP 2.0", "%s = 32-bit IBM TCP/IP 2.0", nullptr},
        {"QXO32F13.DLL", "32bit FTP PC/TCP 1.3", "%s = 32-bit FTP PC/TCP 1.3", nullptr},
        {"QXO32I12.DLL", "32bit IBM TCP/IP 1.2 (or compatible)",
         "%s = 32-bit IBM TCP/IP 1.2 (or compatible)", stack12},
    };
    // A library whose needs check refuses it is logged as failed, and the next row gets its turn.
    for (size_t i = 0; !libhandle && i < sizeof libs / sizeof libs[0]; i++) {
        char msg[80];
        libhandle = loadfrom(libs[i].file, path);
        if (libhandle && libs[i].needs && !libs[i].needs())
            libhandle = nullptr;     // the library stays loaded but unused
        std::snprintf(msg, sizeof msg, "%s %s", libs[i].what, libhandle ? "loaded" : "load failed");
        debug(F100, msg, "", 0);
        if (libhandle)
            std::snprintf(tcpdllstatus, sizeof tcpdllstatus, libs[i].status, path);
    }
    if (!libhandle) {
        progress("Not installed\n");
        debug(F110, "TCP/IP not installed - rc", loaderr, 0);
        std::snprintf(tcpdllstatus, sizeof tcpdllstatus, " - ERROR: Unable to load a DLL");
        return -1;
    }

    for (const auto &e : entries) {
        *e.slot = dl_entry(libhandle, e.name);
        if (!*e.slot) {
            progress("Not installed\n");
            debug(F110, "TCP/IP not installed", e.name, 0);
            // strncat's limit leaves out the NUL: with 30 characters in the 512 bytes it may add
            // 481. The library's name stays in front of the error.
            std::strncat(tcpdllstatus, " - ERROR: Missing Entry DLL Points",
                         sizeof tcpdllstatus - std::strlen(tcpdllstatus) - 1);
            return -1;
        }
    }

    int rc = socktab.sockinit();
    if (rc != 0) {
        tcpip_avail = 0;
        std::strncat(tcpdllstatus, " - ERROR: Initialization Failed",
                     sizeof tcpdllstatus - std::strlen(tcpdllstatus) - 1);
        progress("init failed\n");
        debug(F100, "TCP/IP sockinit() failed", "", 0);
        return rc;
    }
    tcpip_avail = 1;
    progress("initialized\n");
    debug(F100, "TCP/IP sockinit() successful", "", 0);
    return 0;
}
