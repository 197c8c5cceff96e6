// The dialing directory: a text file of entries, one a line: a name, a
// number, optionally a speed and a parity ("=" keeps a place).
#include "dial/dial.h"

#include <cstdlib>
#include <cstring>

#include "cmd/ctlflow.h"
#include "cmd/exit.h"
#include "cmd/log.h"
#include "cmd/parser.h"
#include "cmd/settings.h"
#include "sys/line.h"

// Looks a name up in the dialing directory and returns its number, setting the line's speed and
// the parity on the way if the entry gives them. ludial reads the file up to twice through
// dirread, first for the exact name, then for an entry that begins with it. A null result means no
// entry, an empty string an entry without a number.
#define DIRLINEL 4082        // characters of a directory line

static const kwentry dirparity[] = {
    {"even", 'e', 0}, {"mark", 'm', 0}, {"none", 0, 0}, {"odd", 'o', 0}, {"space", 's', 0},
};

static char dirline[DIRLINEL + 2];   // the line and its newline, for fgets

// The next line of f without its trailing blanks and control characters;
// 1 read, 0 end of file, -1 a line too long (skipped whole).
static int dirread(FILE *f)
{
    if (!std::fgets(dirline, sizeof dirline, f))
        return 0;
    size_t n = std::strlen(dirline);
    // A full buffer without a newline means more than 4082 characters. The rest is read away, so
    // that the next call starts on a new line and the line count stays right.
    if (n == sizeof dirline - 1 && dirline[n - 1] != '\n') {
        int c;
        while ((c = std::fgetc(f)) != EOF && c != '\n')
            ;
        return -1;
    }
    while (n > 0 && ((unsigned char)dirline[n - 1] <= ' ' || dirline[n - 1] == 127))
        dirline[--n] = '\0';
    return 1;
}

static void setdirspeed(const char *word)
{
    // Nine digits at most, so the value fits a 32-bit long.
    long bps = isdigits(word) && std::strlen(word) < 10 ? std::atol(word) : -1;
    if (bps == 0)
        return;
    // ttsetcps takes characters per second: 9600 is passed as 960.
    if (bps < 0 || ttsetcps(bps / 10) < 0) {
        std::printf("\n Can't set speed to %s\n", word);
        return;
    }
    // Read back from the line, so speed holds what was really set.
    speed = ttgetspeed();
}

const char *ludial(const char *name, FILE *f)
{
    if (!name || !*name || !f)
        return nullptr;
    size_t len = std::strlen(name);
    for (int pass = 1; pass <= 2; pass++) {
        debug(F101, "ludial pass", "", pass);
        std::rewind(f);
        int lineno = 0, r;
        while ((r = dirread(f)) != 0) {
            lineno++;
            if (r < 0) {
                if (pass == 1)
                    std::printf("?Dialing directory line %d is too long, skipped\n", lineno);
                continue;
            }
            debug(F110, "ludial", dirline, 0);
            char *w[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
            int n = xwords(dirline, 4, w);
            if (n < 1 || !w[1] || !*w[1])
                continue;
            size_t wl = std::strlen(w[1]);
            // Exact names go first, so "bob" finds its own entry even when "bobby" stands above
            // it.
            if (pass == 1 ? wl != len : wl < len)
                continue;
            if (xxstrcmp(w[1], name, (int)len) != 0)
                continue;
            const char *number = n >= 2 && w[2] && *w[2] ? w[2] : nullptr;
            if (!quiet && !backgrd)
                std::printf(" From dialing directory %s: %s=%s\n", dial_dirname ? dial_dirname : "", w[1],
                            number ? number : "(number missing)");
            if (!number)
                return "";
            if (n >= 3 && w[3][0] != '=')
                setdirspeed(w[3]);
            if (n >= 4 && w[4][0] != '=') {
                int x;
                int p = kwlookup(dirparity, w[4], (int)(sizeof dirparity / sizeof dirparity[0]), &x);
                // An unknown word leaves the parity alone.
                if (p >= 0)
                    parity = p;
            }
            return number;
        }
    }
    if (!quiet && !backgrd)
        std::printf(" %s not in %s\n", name, dial_dirname ? dial_dirname : "");
    debug(F110, "ludial fails", name, 0);
    return nullptr;
}
