// Least SET until it is built: the keyword table is whole, every item
// reads the rest of its line and fails with a message; nothing asks before
// a connection closes.
#include "cmd/set.h"

#include "cmd/dispatch.h"
#include "cmd/settings.h"

// Supplies the SET keyword table while doset, docheck and setline pass a command name to notbuilt
// and return its result. confirmclose returns 1, which tells its caller to go ahead. Short
// abbreviations are entries of their own, so an ambiguous one has a fixed meaning: "l" gives 15,
// the value of "line", although "language" and "local-echo" start with it too.
const kwentry settab[] = {
    {"attributes", 34, 0}, {"b", 51, 3}, {"ba", 51, 3}, {"background", 51, 0},
    {"baud", 27, 1}, {"bell", 73, 0}, {"block-check", 1, 0}, {"buffers", 50, 0},
    {"carrier", 46, 0}, {"case", 55, 0}, {"cmd", 54, 1}, {"command", 54, 0},
    {"con", 24, 3}, {"console", 54, 1}, {"control-character", 24, 0}, {"count", 39, 0},
    {"d", 3, 3}, {"de", 3, 3}, {"debug", 2, 1}, {"default", 52, 1}, {"delay", 3, 0},
    {"dial", 48, 0}, {"duplex", 4, 0}, {"escape-character", 6, 0}, {"exit", 69, 0},
    {"file", 7, 0}, {"flow-control", 9, 0}, {"handshake", 10, 0}, {"host", 44, 0},
    {"i", 13, 3}, {"in", 13, 3}, {"incomplete", 11, 1}, {"input", 13, 0},
    {"key", 42, 0}, {"l", 15, 3}, {"language", 38, 0}, {"line", 15, 0},
    {"local-echo", 64, 1}, {"macro", 43, 0}, {"modem-dialer", 30, 0}, {"mouse", 72, 0},
    {"network", 45, 0}, {"output", 68, 0}, {"parity", 20, 0}, {"port", 15, 1},
    {"pr", 22, 3}, {"printer", 70, 0}, {"priority", 74, 0}, {"prompt", 22, 0},
    {"quiet", 63, 0}, {"receive", 32, 0}, {"repeat", 25, 0}, {"retry-limit", 26, 0},
    {"script", 65, 0}, {"send", 31, 0}, {"server", 35, 0}, {"speed", 27, 0},
    {"take", 40, 0}, {"telnet", 67, 0}, {"terminal", 33, 0}, {"transfer", 37, 0},
    {"transmit", 47, 0}, {"unknown-char-set", 41, 0}, {"window-size", 36, 0},
    {"xfer", 37, 1}, {"xmit", 47, 1},
};
// Taken from the array itself, so an entry added to settab is counted without a second edit.
const int nsettab = sizeof settab / sizeof settab[0];

int doset(int, int) { return notbuilt("set"); }

// Both arguments to refuse are absent here: the result is 1 for a new connection and for EXIT
// alike.
int confirmclose(int) { return 1; }

int docheck() { return notbuilt("check"); }

int setline(int, int) { return notbuilt("set host"); }
