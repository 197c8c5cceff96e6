// The main program: brings the system up in order, runs the
// initialisation file, a command file named first on the command line, the
// command-line action and the -C commands, then the command loop for ever.
#include "cmd/cmdline.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmd/cmdini.h"
#include "cmd/cmdstack.h"
#include "cmd/exit.h"
#include "cmd/log.h"
#include "cmd/macros.h"
#include "cmd/settings.h"
#include "sys/console.h"
#include "sys/files/files.h"
#include "sys/line.h"
#include "sys/startup.h"
#include "term/runconnect.h"
#include "xfer/buffers.h"
#include "xfer/protocol.h"

// Startup goes strictly in order: the system and buffers first, then the line, then each source of
// commands in turn, and last an endless prompt loop. Commands and transfers meet in sstate: the
// parser's result is stored there, and a non-zero one hands control to proto before parsing goes
// on. Interrupts all land at cmjbuf, which is set again at each stage, so the same jump quits the
// program during startup but returns to the prompt loop later.
const char *vertext = "Palvex 1.0";
const long vernum = 100;

void herald()
{
    if (noherald)
        return;
    // bgset decides when it is 1 or 0, and only -1 leaves the choice to backgrd; with bgset 0 the
    // text appears even in the background.
    if (bgset == 1 || (bgset == -1 && backgrd))
        return;
    std::printf("%s, for%s\n\r", vertext, " OS/2");
    std::printf(" A communications program for serial lines, modems and networks.\n");
    std::printf(" Terminal emulation, file transfer and a command language.\n");
    std::printf("Type ? or HELP for help.\n");
}

int getiobs()
{
    unsigned char *in = (unsigned char *)std::malloc(IOBUFSIZ);
    unsigned char *out = (unsigned char *)std::malloc(IOBUFSIZ);
    // One failure path serves both allocations, since free accepts the null pointer of the one
    // that failed.
    if (!in || !out) {
        std::free(in);
        std::free(out);
        return -1;
    }
    zinbuf = zinnext = in;
    zoutbuf = zoutnext = out;
    zinleft = 0;
    zoutcnt = 0;
    return 0;
}

// Runs the current level and every transfer it starts until test() fails.
static void runlevels(int (*test)())
{
    // The test comes before the parse, so a caller whose file or macro never opened falls straight
    // through.
    while (test()) {
        sstate = parser(1);
        if (sstate)
            proto();
    }
}

static int takeopen()
{
    return tlevel > -1;
}

static int macrorunning()
{
    return maclvl >= 0;
}

[[noreturn]] static void startintr()
{
    std::printf("Interrupt during initialization or command-line processing.\n");
    std::printf("Palvex quitting...\n");
    doexit(1, -1);
}

int palvex_main(int argc, char **argv)
{
    origargc = argc;
    xargc = argc;
    xargv = argv;
    progname = argv[0];

    prescan(0);
    if (debuglogon)
        debug(F101, "main argc after prescan()", "", argc);

    if (os2_startup() < 0)
        fatal("Can't initialize!");
    sigignore();
    intrinit();
    sstate = 0;

    if (getiobs() < 0)
        fatal("Can't allocate i/o buffers!");
    gethostenv(myhost, HOSTNAMLEN);

    std::strcpy(ttname, defline);
    local = deflocal;
    parity = 0;
    flow = 0;
    if (local && ttopen(ttname, &local, 0, 0) < 0) {
        // Without the default line the program serves its own console.
        local = 0;
        std::strcpy(ttname, "con");
    }
    speed = ttgetspeed();

    if (inibufs(startsbsiz, startrbsiz) < 0)
        fatal("Can't allocate packet buffers!");

    cmdfil[0] = '\0';
    prescan(1);

    armtraps();
    // The direct call gives 0; the branch runs only when an interrupt jumps back here.
    if (sig_setjump(cmjbuf))
        startintr();

    cmdini();
    if (debuglogon)
        debug(F101, "main executing init file", "", tlevel);
    runlevels(takeopen);
    if (debuglogon)
        debug(F101, "main exits init file", "", tlevel);

    if (debuglogon)
        debug(F101, "main cmdfil check", "", argc);
    if (argc > 1 && *argv[1] != '-') {
        if (debuglogon)
            debug(F110, "main argv[1]", argv[1], 0);
        if (zchki(argv[1]) > 0) {
            if (std::strlen(argv[1]) >= CMDFILLEN)
                fatalarg(argv[1], "command file name too long");
            std::strcpy(cmdfil, argv[1]);
            cmdfilgiven = 1;
            if (debuglogon)
                debug(F110, "main cmdfil", cmdfil, 0);
            dotake(cmdfil);
            runlevels(takeopen);
        }
    }
    cmdfil[0] = '\0';

    if (debuglogon)
        debug(F101, "main argc", "", argc);
    if (argc > 1) {
        // claction keeps the action for the exit test below, whatever the transfer leaves in
        // sstate.
        sstate = claction = (char)cmdlin();
        if (cnctfirst)
            runconnect();
        if (sstate) {
            if (dispflag)
                concooked();
            armtraps();
            // An interrupt during the transfer goes straight on to -n.
            if (sig_setjump(cmjbuf) == 0) {
                proto();
                if (!quiet)
                    std::printf("\n");
            }
            // Replaces the transfer's landing point, so an interrupt from here on quits instead of
            // coming back to the end of the transfer.
            if (sig_setjump(cmjbuf))
                startintr();
            if (cnctafter)
                runconnect();
        }
        if ((cnctfirst || cnctafter || claction) && !stayaftercmd)
            doexit(0, exitstatus);
    }

    if (!cl_commands)
        herald();

    // A loop, because after a jump the landing point must be set afresh before going on. Clearing
    // cl_commands keeps interrupted -C commands from running a second time, and the herald from
    // being shown again on the way to the prompt.
    while (sig_setjump(cmjbuf)) {
        if (debuglogon)
            debug(F100, "qxcmai got interrupt", "", 0);
        intreset();
        cl_commands = nullptr;
    }
    if (debuglogon)
        debug(F100, "qxcmai setting interrupt trap", "", 0);
    armtraps();

    if (cl_commands) {
        char name[] = "cl_commands";
        int mx = addmac(name, cl_commands);
        // If the macro can't be defined or started, its commands are skipped and the herald still
        // appears.
        if (mx >= 0 && dodo(mx, nullptr))
            runlevels(macrorunning);
        herald();
    }

    for (;;) {
        sstate = parser(0);
        if (sstate)
            proto();
    }
}
