/*
 * Gives each transfer test a clean engine in its own scratch directory, and models a small
 * terminal for checking screen output. SetUp resets settings and transfer state before it opens
 * the line and the log; TearDown closes the files before it deletes the directory. tlogtext reads
 * the log back while it is still open. vt keeps its cursor and cells between calls to put, and
 * line reads a finished row.
 */
#include "xfiles_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include "cmd/log.h"
#include "cmd/logcmd.h"
#include "cmd/settings.h"
#include "sys/console.h"
#include "sys/files/files.h"
#include "xfer/attr.h"
#include "xfer/buffers.h"
#include "xfer/display.h"
#include "xfer/encode.h"
#include "xfer/protocol.h"
#include "xfer/protostate.h"
#include "xfer/recv.h"
#include "xfer/send.h"
#include "xfer/xfiles.h"

// The transfer's own state that tinit leaves alone.
static void state_reset()
{
    int *off[] = {&server, &discardfile, &cxseen, &czseen, &rcvrefused, &ofn1exists, &binrestore,
                  &fncrestore, &resendrcv, &xpktflag, &memsrc, &nakstate, &whatdoing, &outopen,
                  &ofnpeer};
    for (int *p : off)
        *p = 0;
    // -1 stands for "none" or "unknown" here, where 0 would be a real value, such as the size of
    // an empty file.
    refusal = -1;
    resendlen = 0;
    fsize = -1;
    filechars = 0;
    totchars = 0;
    outoldlen = -1;
    ofn1[0] = ofn2[0] = '\0';
    filnam[0] = '\0';
    refusedtxt[0] = '\0';
}

void XferFiles::SetUp()
{
    setenv("TZ", "UTC", 1);
    tzset();
    char buf[4096];
    oldcwd = getcwd(buf, sizeof buf) ? buf : "/";
    dir = scratch_dir();
    // The directory change comes before opentlog, whose relative name must land where tlogtext
    // looks for it.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    xfer_reset();
    state_reset();
    ASSERT_TRUE(line.open());
    ASSERT_EQ(opentlog("t.log", 0), 1);
}

void XferFiles::TearDown()
{
    zclosefn(ZXINFN);
    zclosefn(ZXOUTFN);
    closelog(LOGD_TRANS);
    setdefaults();
    state_reset();
    // Leave the directory before it is removed.
    if (chdir(oldcwd.c_str()) != 0)
        ADD_FAILURE() << "cannot return to " << oldcwd;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

std::string XferFiles::tlogtext()
{
    // The log is read through its path, so text still in the stdio buffer must be written out
    // first.
    if (fp[ZTLOGFN])
        fflush(fp[ZTLOGFN]);
    std::string all = getfile(dir + "/t.log");
    // the header is three lines: the program, the system, the time
    size_t p = 0;
    for (int i = 0; i < 3 && p != std::string::npos; i++)
        p = all.find('\n', p) + 1;
    return p == std::string::npos || p > all.size() ? "" : all.substr(p);
}

vt::vt(bool u) : cell(24, std::vector<std::string>(80, " ")), utf8(u) {}

void vt::put(const std::string &s)
{
    for (size_t i = 0; i < s.size(); i++) {
        unsigned char c = (unsigned char)s[i];
        if (c == 033 && i + 1 < s.size() && s[i + 1] == '[') {
            size_t j = i + 2;
            std::string args;
            while (j < s.size() && (isdigit((unsigned char)s[j]) || s[j] == ';' || s[j] == '?'))
                args += s[j++];
            char fin = j < s.size() ? s[j] : 0;
            i = j;
            if (fin == 'H') {
                // Missing arguments leave 1;1, the home position. ESC[5;10H gives row 4 and col 9,
                // as the cells count from 0.
                int r = 1, k = 1;
                sscanf(args.c_str(), "%d;%d", &r, &k);
                row = r - 1;
                col = k - 1;
            } else if (fin == 'K' || fin == 'J') {
                for (int k = col; k < 80; k++)
                    cell[(size_t)row][(size_t)k] = " ";
                for (int r = row + 1; fin == 'J' && r < 24; r++)
                    for (int k = 0; k < 80; k++)
                        cell[(size_t)r][(size_t)k] = " ";
            }
            continue;
        }
        if (c == '\r') {
            col = 0;
            continue;
        }
        if (c == '\n') {
            row = row < 23 ? row + 1 : 23;
            continue;
        }
        if (c < 32)
            continue;
        // The lead byte gives the length of the sequence: 0xE2 starts one of 3 bytes, which share
        // a cell.
        size_t n = !utf8 || c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (col < 80 && row < 24)
            cell[(size_t)row][(size_t)col] = s.substr(i, n);
        // col may pass 80: further characters are dropped, not wrapped, until a CR or cursor
        // addressing.
        col++;
        i += n - 1;
    }
}

std::string vt::line(int r) const
{
    std::string s;
    for (const auto &c : cell[(size_t)r - 1])
        s += c;
    size_t e = s.find_last_not_of(' ');
    return e == std::string::npos ? "" : s.substr(0, e + 1);
}
