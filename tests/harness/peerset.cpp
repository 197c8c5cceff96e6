/*
 * Reads a list of name=number words separated by spaces and stores each number in the program's
 * global that the table pairs with the name. Words are taken left to right and stored at once, so
 * when one is refused, those before it stay in force and those after it are not read.
 */
#include "harness/peerset.h"

#include <cstdlib>
#include <cstring>

#include "cmd/settings.h"
#include "xfer/buffers.h"

namespace {

struct setting {
    const char *name;
    int *value;
    int *also;          // a second global the same word sets
};

const setting peerknown[] = {
    {"bctr", &bctr, nullptr},
    {"rtimo", &rtimo, nullptr},
    {"rcvtimeout", &rcvtimeout, nullptr},
    {"stimo_user", &stimo_user, nullptr},
    {"retrylimit", &retrylimit, nullptr},
    {"wslotr", &wslotr, nullptr},
    {"swcapr", &swcapr, nullptr},
    {"urpsiz", &urpsiz, nullptr},
    {"rpsiz", &rpsiz, nullptr},
    {"spsizuser", &spsizuser, nullptr},
    {"longpktreq", &longpktreq, nullptr},
    {"binary", &binary, nullptr},
    {"fncact", &fncact, nullptr},
    {"keepincomplete", &keepincomplete, nullptr},
    {"rptenable", &rptenable, nullptr},
    {"lpcapr", &lpcapr, nullptr},
    {"atcapr", &atcapr, nullptr},
    {"lscapr", &lscapr, nullptr},
    {"en_fin", &en_fin, nullptr},
    {"en_get", &en_get, nullptr},
    {"en_sen", &en_sen, nullptr},
    {"fnconv", &fnconv, nullptr},
    {"rcvpaths", &rcvpaths, nullptr},
    {"fnspath", &fnspath, nullptr},
    {"srvtimeout", &srvtimeout, nullptr},
    {"pktpause", &pktpause, nullptr},
    // SET BUFFERS: both pools at start-up
    {"bufs", &startsbsiz, &startrbsiz},
};

}

bool peersettings(const char *list, std::string *bad)
{
    std::string s = list;
    size_t pos = 0;
    while (pos < s.size()) {
        size_t end = s.find(' ', pos);
        if (end == std::string::npos)
            end = s.size();
        std::string item = s.substr(pos, end - pos);
        pos = end + 1;
        // Doubled or leading spaces give empty items, which are no error.
        if (item.empty())
            continue;
        size_t eq = item.find('=');
        char *rest = nullptr;
        long v = eq == std::string::npos ? 0 : std::strtol(item.c_str() + eq + 1, &rest, 10);
        const setting *k = nullptr;
        for (const setting &c : peerknown)
            if (eq != std::string::npos && item.compare(0, eq, c.name) == 0 &&
                std::strlen(c.name) == eq)
                k = &c;
        // Without an '=' k stays null, and testing it first keeps the null rest from being
        // dereferenced. "rtimo=" is refused because no digits were read, "rtimo=5x" because text
        // is left over.
        if (!k || rest == item.c_str() + eq + 1 || *rest) {
            *bad = item;
            return false;
        }
        *k->value = (int)v;
        // "bufs=9000" leaves both startsbsiz and startrbsiz at 9000.
        if (k->also)
            *k->also = (int)v;
    }
    return true;
}
