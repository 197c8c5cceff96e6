// Names that came from the peer: what stands under them is looked at, their
// directories made and the file opened below the current directory, never
// through a symbolic link and never on a FIFO.
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "filetest.h"
#include "sys/files/files.h"

using PeerNames = FileLayer;

namespace {

std::string outside;   // a directory beside the current one

void plantfile() { writefile("f", "old"); }
void plantlink() { ASSERT_EQ(symlink((outside + "/victim").c_str(), "f"), 0); }
void plantdangling() { ASSERT_EQ(symlink((outside + "/new").c_str(), "f"), 0); }
void plantfifo() { ASSERT_EQ(mkfifo("f", 0600), 0); }
void plantdirlink() { ASSERT_EQ(symlink(outside.c_str(), "d"), 0); }
void plantnothing() {}

bool islink(const char *p)
{
    struct stat st;
    return lstat(p, &st) == 0 && S_ISLNK(st.st_mode);
}

}

// Catches a link, a FIFO or a name outside counted as free or as a plain file.
TEST_F(PeerNames, WhatStandsThere)
{
    outside = scratch_dir();
    ASSERT_EQ(mkdir("sub", 0700), 0);
    writefile("sub/f", "x");
    const struct {
        const char *what;
        void (*plant)();
        const char *name;
        int kind;
    } cases[] = {
        {"nothing", plantnothing, "f", ZK_NONE},
        {"nothing in a missing directory", plantnothing, "new/f", ZK_NONE},
        {"a file", plantfile, "f", ZK_FILE},
        {"a file in a directory", plantnothing, "sub/f", ZK_FILE},
        {"a directory", plantnothing, "sub", ZK_DIR},
        {"a link to a file outside", plantlink, "f", ZK_LINK},
        {"a dangling link", plantdangling, "f", ZK_LINK},
        {"a FIFO", plantfifo, "f", ZK_OTHER},
        {"through a link to a directory", plantdirlink, "d/f", ZK_BLOCKED},
        {"through a file", plantnothing, "sub/f/g", ZK_BLOCKED},
        {"up and out", plantnothing, "../f", ZK_BLOCKED},
        {"absolute", plantnothing, "/etc/passwd", ZK_BLOCKED},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        unlink("f");
        unlink("d");
        c.plant();
        EXPECT_EQ(zpeerkind(c.name), c.kind);
    }
}

// Catches an open that writes through a link, blocks on a FIFO, replaces a
// file that had to be new, or leaves the current directory.
TEST_F(PeerNames, OpenedOnlyBelowWithoutLinks)
{
    outside = scratch_dir();
    writefile(outside + "/victim", "precious");
    const struct {
        const char *what;
        void (*plant)();
        const char *name;
        int append, replace;
        int opened;
        const char *content;   // of the name afterwards; nullptr: not a regular file
    } cases[] = {
        {"new file", plantnothing, "f", 0, 0, 1, "new"},
        {"existing file, must be new", plantfile, "f", 0, 0, 0, "old"},
        {"existing file replaced", plantfile, "f", 0, 1, 1, "new"},
        {"existing file appended to", plantfile, "f", 1, 0, 1, "oldnew"},
        {"missing file appended to", plantnothing, "f", 1, 0, 1, "new"},
        {"link, must be new", plantlink, "f", 0, 0, 0, nullptr},
        {"link replaced by a file", plantlink, "f", 0, 1, 1, "new"},
        {"link not appended through", plantlink, "f", 1, 0, 0, nullptr},
        {"dangling link, must be new", plantdangling, "f", 0, 0, 0, nullptr},
        {"dangling link replaced", plantdangling, "f", 0, 1, 1, "new"},
        {"FIFO refused", plantfifo, "f", 0, 1, 0, nullptr},
        {"FIFO not appended to", plantfifo, "f", 1, 0, 0, nullptr},
        {"through a link to a directory", plantdirlink, "d/victim", 0, 1, 0, nullptr},
        {"up and out", plantnothing, "../f", 0, 1, 0, nullptr},
        {"absolute", plantnothing, "/tmp/palvex-peer-absolute", 0, 0, 0, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        unlink("f");
        unlink("d");
        c.plant();
        fcb f = {};
        f.disp = c.append;
        int r = zopenpeer(c.name, &f, c.replace);
        EXPECT_EQ(r, c.opened);
        if (r) {
            EXPECT_EQ(zputstr(ZXOUTFN, "new"), 0);
            EXPECT_EQ(zclosefn(ZXOUTFN), 1);
        }
        if (c.content) {
            EXPECT_EQ(readfile(c.name), c.content);
        } else if (c.plant == plantlink || c.plant == plantdangling) {
            EXPECT_TRUE(islink("f"));
        }
        EXPECT_EQ(readfile(outside + "/victim"), "precious");
        EXPECT_NE(access((outside + "/new").c_str(), F_OK), 0);
        EXPECT_NE(access((outside + "/f").c_str(), F_OK), 0);
        EXPECT_NE(access("/tmp/palvex-peer-absolute", F_OK), 0);
    }
}

// Catches directories made through a link, or not made at all.
TEST_F(PeerNames, DirectoriesMadeBelow)
{
    outside = scratch_dir();
    plantdirlink();
    EXPECT_EQ(zpeermkdir("a/b/c"), 0);
    EXPECT_EQ(zpeerkind("a/b"), ZK_DIR);
    EXPECT_EQ(zpeerkind("a/b/c"), ZK_NONE);
    EXPECT_EQ(zpeermkdir("d/x/y"), -1);
    EXPECT_NE(access((outside + "/x").c_str(), F_OK), 0);
    EXPECT_EQ(zpeermkdir("../x/y"), -1);
    EXPECT_EQ(zpeermkdir("plain"), 0);
}
