#pragma once
// Command lines run through the real program from each command source:
// standard input (the keyboard level), a command file and -C text (a
// macro), with the exact output lines they must print, in order.
//
//   scriptcase c = {name, sources, lines, want};  runcase(c, prepare, check)
//                   prepare and check (either may be null) see the run's directory
//                   before and after each source's run
//   outlines(out)   the output as lines, without prompts, bells and empty lines
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spine_env.h"

enum { KBD = 1, TAKE = 2, CL = 4, ALL = KBD | TAKE | CL };

struct scriptcase {
    const char *name;
    unsigned sources;
    std::vector<std::string> lines;
    std::vector<std::string> want;
};

// The output as lines, without prompts, bells and empty lines.
inline std::vector<std::string> outlines(const std::string &out)
{
    std::vector<std::string> v;
    std::string cur;
    auto flush = [&] {
        static const std::string pr = "Palvex>";
        while (cur.compare(0, pr.size(), pr) == 0)
            cur.erase(0, pr.size());
        if (!cur.empty())
            v.push_back(cur);
        cur.clear();
    };
    for (char c : out) {
        if (c == '\r' || c == '\n')
            flush();
        else if (c != '\a')
            cur += c;
    }
    flush();
    return v;
}

inline std::string joined(const std::vector<std::string> &lines, const char *sep)
{
    std::string s;
    for (size_t i = 0; i < lines.size(); i++)
        s += (i ? sep : "") + lines[i];
    return s;
}

inline std::string shown(const std::vector<std::string> &v)
{
    std::string s;
    for (const auto &l : v)
        s += "  [" + l + "]\n";
    return s;
}

// Runs the case from each of its sources and compares the lines.
inline void runcase(const scriptcase &c, void (*prepare)(spinerun &) = nullptr,
                    void (*check)(spinerun &) = nullptr)
{
    static const struct {
        unsigned source;
        const char *name;
    } sources[] = {{KBD, "standard input"}, {TAKE, "command file"}, {CL, "-C text"}};
    for (const auto &s : sources) {
        if (!(c.sources & s.source))
            continue;
        SCOPED_TRACE(std::string(c.name) + " from " + s.name);
        spinerun r;
        if (prepare)
            prepare(r);
        int status;
        if (s.source == KBD) {
            status = r.run({"-Y", "-H"}, joined(c.lines, "\n") + "\n");
        } else if (s.source == TAKE) {
            r.file("s.cmd", joined(c.lines, "\n") + "\n");
            status = r.run({"-Y", "-H"}, "take s.cmd\n");
        } else {
            status = r.run({"-Y", "-H", "-C", joined(c.lines, ",")}, "");
        }
        EXPECT_GE(status, 0) << "the program did not end";
        std::vector<std::string> got = outlines(r.out);
        EXPECT_EQ(got, c.want) << "got:\n" << shown(got) << "want:\n" << shown(c.want);
        if (check)
            check(r);
    }
}

