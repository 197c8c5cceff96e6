/*
 * Prints the command-line summary to standard output, starting with the program name and
 * continuing with a fixed table of text written in order. The table's first entry finishes the
 * line that the name begins, so the two parts must stay in that sequence.
 */
#include "cmd/usage.h"

#include <cstdio>

#include "cmd/cmdline.h"

// Each entry carries its own newline because fputs adds none, and the first starts with a blank to
// separate it from the program name. The loop takes its length from the array, so entries can be
// added without a count or end marker.
static const char *const usagetext[] = {
    " [cmdfile] [-x arg [-x arg]...[-yyy]..] [ = text ] ]\n",
    "  -x is an option requiring an argument, -y an option with no argument.\n",
    "actions:\n",
    "  -s files  send files                    -r  receive files\n",
    "  -s -      send from stdin               -k  receive files to stdout\n",
    "  -x        enter server mode             -f  finish remote server\n",
    "  -g files  get remote files from server (quote wildcards)\n",
    "  -a name   alternate file name, used with -s, -r, -g\n",
    "  -c        connect (before file transfer), used with -l and -b\n",
    "  -n        connect (after file transfer), used with -l and -b\n",
    "settings:\n",
    "  -l dev    communication line device     -q  quiet during file transfer\n",
    "  -j host   network host name             -i  binary file transfer\n",
    "  -b bps    line speed, e.g. 19200        -t  half duplex, xon handshake\n",
    "  -p x      parity, x = e,o,m,s, or n     -d  log debug info to debug.log\n",
    "  -y name   alternate init file name      -Y  no init file\n",
    "  -e n      receive packet length         -w  write over files\n",
    "  -v n      sliding window slots\n",
    "  -m name   modem type                    -R  remote-only advisory\n",
    "  -N n      NetBIOS adapter number\n",
    "other:\n",
    "  -C \"command, command, ...\"  (interactive-mode commands to execute)\n",
    "   =  means ignore following words, but place them in array \\&@[].\n",
    "If no action command is included, or -S is, enter interactive dialog.\n",
};

void showusage()
{
    // A null progname falls back to the built-in name; an empty one is printed as it is.
    std::printf("Usage: %s", progname ? progname : "palvex");
    for (const char *line : usagetext)
        std::fputs(line, stdout);
}
