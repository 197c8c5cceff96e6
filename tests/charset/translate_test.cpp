// TRANSLATE through the real program: the header it prints, the transfer
// set it goes through, the bytes it writes, and the ways it refuses or
// fails. Catches a translation chained the wrong way round, a language rule
// lost, an input file destroyed by writing it over itself, a failure shown
// as success, and a transfer input left open after a failure or Ctrl-C.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "cmd/spine_env.h"
#include "cstest.h"
#include "harness/fileio.h"
#include "harness/pty.h"

namespace {

struct xlrun : spinerun {
    std::string go(const std::string &commands)
    {
        run({"-Y"}, commands + "exit\n");
        return out;
    }
    std::string read(const std::string &name, bool *ok = nullptr) { return readfile(path(name), ok); }
};

}

TEST(Translate, LatinToAsciiSpellsByLanguage)
{
    xlrun r;
    r.file("in.txt", "Gr\xfc\xdf" "e \xc4rger\n\xe9t\xe9\n");
    std::string out = r.go("set language german\ntranslate in.txt latin1-iso ascii out.txt\nshow status\n");
    EXPECT_TRUE(inorder(out, {"in.txt (ISO 8859-1 Latin-1) => out.txt (US ASCII)\n",
                              "via LATIN1, ISO 8859-1, language: German\n\n\n", " SUCCESS\n"}))
        << out;
    EXPECT_EQ(r.read("out.txt"), "Gruesse Aerger\nete\n");
    // without a language the letters lose their marks
    out = r.go("translate in.txt latin1-iso ascii out.txt\n");
    EXPECT_TRUE(inorder(out, {"=> out.txt (US ASCII)\nvia LATIN1, ISO 8859-1\n\n"})) << out;
    EXPECT_EQ(r.read("out.txt"), "Gruse Arger\nete\n");
    // the spellings of text sent, not of text received: Icelandic spells AE
    r.file("in.txt", "\xc6 \xfe\n");
    r.go("set language icelandic\ntranslate in.txt latin1-iso ascii out.txt\n");
    EXPECT_EQ(r.read("out.txt"), "Ae th\n");
}

namespace {

struct viacase {
    const char *from, *to;
    const char *via;
    std::string in, want;
};

}

TEST(Translate, ThroughTheChosenTransferSet)
{
    const viacase cases[] = {
        // CP866 A, Ya and Yo into the old KOI-8
        {"cp866-cyrillic", "koi8-cyrillic", "via CYRILLIC, ISO 8859-5\n", "\x80\x9f\xf0\n", "\xe1\xf1\xe5\n"},
        // only the second set is looked at for Cyrillic
        {"koi8-cyrillic", "ascii", "via LATIN1, ISO 8859-1\n", "ab\xe1\n", "ab?\n"},
        {"cp852", "latin2-iso", "via LATIN2, ISO 8859-2\n", "\xa5\xd8\n", "\xb1\xec\n"},
        {"cp862-hebrew", "hebrew-7", "via HEBREW, ISO 8859-8\n", "\x80\x9a\n", "\x60\x7a\n"},
        {"shift-jis-kanji", "japanese-euc", "via TRANSPARENT\n", "\x88\x9f\n", "\x88\x9f\n"},
        {"german", "cp850", "via LATIN1, ISO 8859-1\n", "{|}~@\n", "\x84\x94\x81\xe1\xf5\n"},
    };
    for (const viacase &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " => " + c.to);
        xlrun r;
        r.file("in.txt", c.in);
        std::string out =
            r.go(std::string("translate in.txt ") + c.from + " " + c.to + " out.txt\nshow status\n");
        EXPECT_TRUE(inorder(out, {c.via, " SUCCESS\n"})) << out;
        EXPECT_EQ(r.read("out.txt"), c.want);
    }
}

TEST(Translate, EveryByteThereAndBack)
{
    xlrun r;
    r.file("in.bin", cstest::allbytes());
    std::string out = r.go("translate in.bin latin1-iso cp850 mid.bin\n"
                           "translate mid.bin cp850 latin1-iso back.bin\n"
                           "translate in.bin cp437 cp437 same.bin\n");
    EXPECT_TRUE(inorder(out, {"via LATIN1, ISO 8859-1\n", "via LATIN1, ISO 8859-1\n",
                              "in.bin (IBM Code Page 437) => same.bin (IBM Code Page 437)\n",
                              "via LATIN1, ISO 8859-1\n"}))
        << out;
    std::string mid = r.read("mid.bin");
    ASSERT_EQ(mid.size(), 256u);
    EXPECT_EQ((unsigned char)mid[0xE4], 0x84);
    EXPECT_TRUE(r.read("back.bin") == cstest::allbytes());
    // equal sets copy the file byte for byte
    EXPECT_TRUE(r.read("same.bin") == cstest::allbytes());
}

TEST(Translate, ToTheConsole)
{
    xlrun r;
    r.file("in.txt", "caf\xe9\n");
    std::string out = r.go("translate in.txt latin1-iso ascii\n");
    EXPECT_TRUE(inorder(out, {"in.txt (ISO 8859-1 Latin-1) => con (US ASCII)\n", "cafe\n"})) << out;
}

// Each refusal leaves the input as it was, writes nothing, and keeps file 2
// free for the next command.
TEST(Translate, RefusalsAndFailures)
{
    xlrun r;
    r.file("in.txt", "keep \xe9\n");
    ASSERT_EQ(link(r.path("in.txt").c_str(), r.path("alias.txt").c_str()), 0);
    std::string longname(200, 'n');
    std::string out = r.go("translate in.txt latin1-iso ascii in.txt\nshow status\n"
                           "translate in.txt latin1-iso ascii alias.txt\nshow status\n"
                           "translate in.txt latin1-iso ascii " + longname + "\nshow status\n"
                           "translate in.txt latin1-iso ascii /nonexistent/dir/out.txt\nshow status\n"
                           "translate in.txt latin1-iso ascii /dev/full\nshow status\n"
                           "translate in.txt latin1-iso ascii out.txt\nshow status\n");
    EXPECT_TRUE(inorder(out, {"?Input and output are the same file - in.txt\n", " FAILURE\n",
                              "?Input and output are the same file - alias.txt\n", " FAILURE\n",
                              "?Output file name too long - ", " FAILURE\n",
                              "?Can't open output file /nonexistent/dir/out.txt\n", " FAILURE\n",
                              "File output error\n", " FAILURE\n", "=> out.txt", " SUCCESS\n"}))
        << out;
    EXPECT_EQ(r.read("in.txt"), "keep \xe9\n");
    bool made;
    r.read(longname, &made);
    EXPECT_FALSE(made);
    EXPECT_EQ(r.read("out.txt"), "keep e\n");
    out = r.go("translate missing.txt latin1-iso ascii out.txt\nshow status\n");
    EXPECT_TRUE(inorder(out, {"?", " FAILURE\n"})) << out;
}

// Ctrl-C while the output waits for its reader: TRANSLATE stops with
// "^C...", fails, and the next one can open its input.
TEST(Translate, InterruptStopsIt)
{
    spinerun r;
    std::string fifo = r.path("slow");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int rd = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(rd, 0);
    r.file("big.txt", std::string(1 << 20, 'x'));
    r.file("small.txt", "ok\n");
    ptyproc p;
    r.startpty(p, {"-Y"});
    ASSERT_TRUE(p.expect("Palvex>", 10000)) << p.output();
    p.type("translate big.txt latin1-iso ascii slow\r");
    ASSERT_TRUE(p.expect("via LATIN1, ISO 8859-1", 5000)) << p.output();
    p.interrupt();
    // what was written so far is taken, so the writes go on and see the flag
    char buf[65536];
    long taken = 0;
    bool stopped = false;
    for (int i = 0; i < 500 && !stopped; i++) {
        long n = read(rd, buf, sizeof buf);
        if (n > 0)
            taken += n;
        stopped = p.expect("^C...", 20);
    }
    EXPECT_TRUE(stopped) << p.output();
    EXPECT_LT(taken, 1 << 20);
    ASSERT_TRUE(p.expect("Palvex>", 5000)) << p.output();
    p.type("show status\r");
    EXPECT_TRUE(p.expect(" FAILURE", 5000)) << p.output();
    p.type("translate small.txt latin1-iso ascii out2.txt\r");
    EXPECT_TRUE(p.expect("=> out2.txt", 5000)) << p.output();
    p.type("show status\r");
    EXPECT_TRUE(p.expect(" SUCCESS", 5000)) << p.output();
    p.type("exit\r");
    EXPECT_EQ(p.wait_exit(5000), 0);
    close(rd);
    EXPECT_EQ(readfile(r.path("out2.txt")), "ok\n");
}
