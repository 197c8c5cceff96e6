// Received files are created only inside the receiving directory, whatever
// already stands under the received name there: real transfers between two
// palvex processes, with a link, a link to a directory or a FIFO planted in
// the receiver's directory first, with and without overwriting (-w).
#include <gtest/gtest.h>

#include <dirent.h>
#include <map>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "harness/pty.h"
#include "transfer_harness.h"

namespace {

// What stands under a name: 'd' the data sent, 'l' a link, 'p' a FIFO,
// '-' nothing; anything else is reported as '?'.
char standing(const std::string &path, const std::string &data)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return '-';
    if (S_ISLNK(st.st_mode))
        return 'l';
    if (S_ISFIFO(st.st_mode))
        return 'p';
    if (S_ISREG(st.st_mode))
        return readfile(path) == data ? 'd' : '?';
    return '?';
}

// Every name of a directory with its content, so that any change shows.
std::map<std::string, std::string> snapshot(const std::string &dir)
{
    std::map<std::string, std::string> m;
    DIR *d = opendir(dir.c_str());
    if (!d)
        return m;
    while (dirent *e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..")
            m[n] = readfile(dir + "/" + n);
    }
    closedir(d);
    return m;
}

void danglinglink(const std::string &rdir, const std::string &out)
{
    ASSERT_EQ(symlink((out + "/new.txt").c_str(), (rdir + "/f.txt").c_str()), 0);
}

void linktofile(const std::string &rdir, const std::string &out)
{
    ASSERT_TRUE(writefile(out + "/victim.txt", "precious\n"));
    ASSERT_EQ(symlink((out + "/victim.txt").c_str(), (rdir + "/f.txt").c_str()), 0);
}

void linktodir(const std::string &rdir, const std::string &out)
{
    ASSERT_EQ(symlink(out.c_str(), (rdir + "/d").c_str()), 0);
}

void fifo(const std::string &rdir, const std::string &)
{
    ASSERT_EQ(mkfifo((rdir + "/f.txt").c_str(), 0600), 0);
}

struct rdcase {
    const char *what;
    void (*plant)(const std::string &rdir, const std::string &out);
    const char *sendas;     // the name the sender gives the file
    bool overwrite;
    std::vector<std::pair<std::string, char>> after;   // what stands in the receiving directory
    bool fails;             // the receiver's transaction fails
};

void PrintTo(const rdcase &c, std::ostream *os) { *os << c.what; }

class ReceiveDirectory : public testing::TestWithParam<rdcase> {};

}

TEST_P(ReceiveDirectory, NothingOutsideIsTouched)
{
    const rdcase &c = GetParam();
    duo d;
    ASSERT_TRUE(d.open());
    std::string out = scratch_dir();
    std::string data = textlines(3000, 5);
    ASSERT_TRUE(d.put(0, "data.txt", data));
    c.plant(d.dirs[1], out);
    auto before = snapshot(out);

    peerspec s, r;
    s.settings = "fnconv=0";    // the name goes as it is, directories and all
    s.args = {"-s", "data.txt", "-a", c.sendas};
    r.args = {"-r"};
    if (c.overwrite)
        r.args.push_back("-w");
    d.start(s, r);
    // a receiver that opened the FIFO would wait for ever
    int rst = d.p[1].wait(20000);
    int sst = d.p[0].wait(20000);
    ASSERT_NE(rst, -1) << "receiver hung\n" << d.p[1].output();
    ASSERT_NE(sst, -1) << "sender hung\n" << d.p[0].output();
    if (c.fails)
        EXPECT_NE(rst, 0) << d.p[1].output();
    else
        EXPECT_EQ(rst, 0) << d.p[1].output();

    EXPECT_EQ(snapshot(out), before) << "a file outside the receiving directory changed";
    for (const auto &[name, kind] : c.after) {
        SCOPED_TRACE(name);
        EXPECT_EQ(standing(d.dirs[1] + "/" + name, data), kind);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Planted, ReceiveDirectory,
    testing::Values(
        rdcase{"danglinglink", danglinglink, "f.txt", false, {{"f.txt", 'd'}, {"f.txt.~1~", 'l'}}, false},
        rdcase{"danglinglinkoverwrite", danglinglink, "f.txt", true, {{"f.txt", 'd'}, {"f.txt.~1~", '-'}},
               false},
        rdcase{"linktofile", linktofile, "f.txt", false, {{"f.txt", 'd'}, {"f.txt.~1~", 'l'}}, false},
        rdcase{"linktofileoverwrite", linktofile, "f.txt", true, {{"f.txt", 'd'}, {"f.txt.~1~", '-'}},
               false},
        rdcase{"linktodir", linktodir, "d/f.txt", false, {{"d", 'l'}}, true},
        rdcase{"linktodiroverwrite", linktodir, "d/f.txt", true, {{"d", 'l'}}, true},
        rdcase{"fifo", fifo, "f.txt", false, {{"f.txt", 'p'}, {"f.txt.~1~", '-'}}, false},
        rdcase{"fifooverwrite", fifo, "f.txt", true, {{"f.txt", 'p'}}, false}),
    [](const testing::TestParamInfo<rdcase> &i) { return std::string(i.param.what); });

// The safe open keeps what users rely on: a directory the peer names is made
// inside the receiving directory, and an existing file is still backed up.
TEST(ReceiveDirectoryPaths, DirectoriesAreMadeInside)
{
    duo d;
    ASSERT_TRUE(d.open());
    std::string data = randombytes(20000, 9);
    ASSERT_TRUE(d.put(1, "data.bin", data));
    ASSERT_TRUE(d.put(0, "kept.bin", "old"));
    ASSERT_EQ(mkdir((d.dirs[0] + "/a").c_str(), 0700), 0);
    peerspec s, r;
    s.input = "send data.bin a/b/c.bin\nsend data.bin kept.bin\nfinish\nexit\n";
    s.args = {"-i"};
    s.settings = "fnconv=0";
    r.args = {"-i", "-x"};
    d.start(r, s);
    EXPECT_EQ(d.p[1].wait(), 0) << d.p[1].output();
    EXPECT_EQ(d.p[0].wait(), 0) << d.p[0].output();
    EXPECT_TRUE(d.file(0, "a/b/c.bin") == data);
    EXPECT_TRUE(d.file(0, "kept.bin") == data);
    EXPECT_EQ(d.file(0, "kept.bin.~1~"), "old");
}
