#pragma once
// What the keys and escape-command tests share: keys by tmux's names, bytes made readable,
// and the way back to the prompt.
//
//   named(p, keys)     keys by tmux's names (Up, F5, M-h, KP5 ...), as one burst; tmux
//                      encodes them as the pane's terminal would
//   hex(s)             s with every byte that is no printable character as <XX>
//   atprompt(p, ms)    until the last line written is an empty prompt
//   onscreen(p, text)  some row of the pane holds text now
//   upto(h, p, marker) type the marker; what the host reads before it
//   bells b; b.arm(p)  count the pane's bells (a tmux hook); b.count(), b.after(n) until
//                      more than n have rung
#include <cstdio>
#include <string>
#include <vector>

#include "harness/clock.h"
#include "harness/fileio.h"
#include "pane.h"

inline void named(pane &p, const std::vector<std::string> &keys)
{
    std::vector<std::string> args = {"send-keys", "-t", "t"};
    args.insert(args.end(), keys.begin(), keys.end());
    p.tmux(args);
}

inline std::string hex(const std::string &s)
{
    std::string h;
    char b[8];
    for (unsigned char c : s) {
        snprintf(b, sizeof b, c >= 0x21 && c < 0x7F ? "%c" : "<%02X>", c);
        h += b;
    }
    return h;
}

inline bool atprompt(pane &p, int ms = 5000)
{
    return waitfor([&] {
        auto r = p.rows();
        while (!r.empty() && r.back().empty())
            r.pop_back();
        return !r.empty() && r.back() == "Palvex>";
    }, ms);
}

inline bool onscreen(pane &p, const std::string &text)
{
    for (const auto &r : p.rows())
        if (r.find(text) != std::string::npos)
            return true;
    return false;
}

inline std::string upto(hostline &h, pane &p, const std::string &marker = "~z~")
{
    p.keys(marker);
    std::string got = h.takeuntil(marker, 5000);
    size_t at = got.find(marker);
    return at == std::string::npos ? "(no marker) " + got : got.substr(0, at);
}

struct bells {
    std::string file;
    void arm(pane &p)
    {
        file = p.dir + "/bells";
        p.tmux({"set-hook", "-g", "alert-bell", "run-shell 'echo >> " + file + "'"});
    }
    int count() { return (int)readfile(file).size(); }
    bool after(int n, int ms = 3000)
    {
        return waitfor([&] { return count() > n; }, ms);
    }
};
