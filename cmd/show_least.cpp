// Least SHOW until it is built: the keyword table is whole, every item
// reads the rest of its line and fails with a message.
#include "cmd/show.h"

#include "cmd/dispatch.h"
#include "cmd/settings.h"

const kwentry shotab[] = {
    {"arguments", 18, 0}, {"arrays", 19, 0}, {"attributes", 14, 0},
    {"character-sets", 29, 0}, {"cmd", 34, 1}, {"com", 2, 3}, {"comm", 2, 3},
    {"communications", 2, 0}, {"command", 34, 0}, {"control-prefixing", 31, 0},
    {"count", 6, 0}, {"d", 25, 3}, {"default", 16, 1}, {"dial", 25, 0},
    {"escape", 24, 0}, {"exit", 32, 0}, {"features", 30, 0}, {"file", 4, 0},
    {"functions", 21, 0}, {"globals", 17, 0}, {"k", 8, 3}, {"key", 8, 0},
    {"kverbs", 35, 0}, {"labeled-file-info", 27, 0}, {"languages", 5, 0},
    {"macros", 7, 0}, {"modem-signals", 15, 0}, {"mouse", 36, 0}, {"network", 26, 0},
    {"parameters", 0, 1}, {"pr", 3, 3}, {"printer", 33, 0}, {"protocol", 3, 0},
    {"scripts", 9, 0}, {"server", 12, 0}, {"status", 11, 0}, {"tabs", 37, 1},
    {"terminal", 23, 0}, {"transmit", 13, 0}, {"variables", 20, 0},
    {"versions", 1, 0}, {"vscrn", 38, 1}, {"xmit", 13, 1},
};
const int nshotab = sizeof shotab / sizeof shotab[0];

int doshow(int) { return notbuilt("show"); }

int dostatistics() { return notbuilt("statistics"); }
