// Wildcard matching and expansion, name conversions both ways, checks and listings.
#include <gtest/gtest.h>
#include <algorithm>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "filetest.h"
#include "harness/asuser.h"
#include "sys/files/files.h"

using Names = FileLayer;

// Catches the C library's glob rules standing in for the system's own.
TEST(Match, SystemRules)
{
    // A backslash takes the wildcard after it literally, letter case is ignored, and a leading dot
    // is matched only by a dot in the pattern. Brackets form no set, so "[ab]" does not match "a".
    struct {
        const char *pat, *name;
        int want;
    } cases[] = {
        {"a\\*b", "a*b", 1},     {"a\\*b", "axb", 0},     {"a?c", "ac", 0},
        {"a?c", "abc", 1},       {"*", "", 1},            {"*", "anything", 1},
        {"*.txt", "A.TXT", 1},   {"*.TXT", "b.txt", 1},   {"*.txt", ".hidden.txt", 0},
        {".*.txt", ".hidden.txt", 1}, {"*", ".profile", 0}, {".*", ".profile", 1},
        {"a*b*c", "aXbYbZc", 1}, {"a*b*c", "aXbYbZ", 0},  {"*a", "baaa", 1},
        {"a*", "a*", 1},         {"a?", "a?", 1},         {"[ab]", "a", 0},
        {"x\\?", "x?", 1},       {"x\\?", "xy", 0},       {"abc", "abcd", 0},
        {"abcd", "abc", 0},      {"**x", "yx", 1},        {"?", "", 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(std::string(c.pat) + " vs " + c.name);
        EXPECT_EQ(match(c.pat, c.name), c.want);
    }
    EXPECT_EQ(zhaswild("a*"), 1);
    EXPECT_EQ(zhaswild("a?"), 1);
    EXPECT_EQ(zhaswild("abc"), 0);
}

// Catches outgoing names keeping directories, lower case, or extra dots.
TEST(NameForms, LocalToTransfer)
{
    // The directory goes and letters become upper case. Only the first dot stays: "a.b.c.d"
    // becomes "A.BXCXD", later dots and signs such as "~" turning into X. A leading dot gets an X
    // before it, and a path ending in a slash leaves an empty name.
    struct {
        const char *local, *remote;
    } cases[] = {
        {"c:\\dir\\my.file.txt", "MY.FILEXTXT"}, {".profile", "X.PROFILE"}, {"a~b#c", "AXBXC"},
        {"/home/u/notes.txt", "NOTES.TXT"},     {"plain", "PLAIN"},         {"a.b.c.d", "A.BXCXD"},
        {"dir/", ""},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.local);
        char out[100];
        zltor(c.local, out);
        EXPECT_STREQ(out, c.remote);
    }
    // zstrip cuts after the last slash, backslash or drive colon and, unlike zltor, leaves case
    // and dots alone.
    struct {
        const char *in, *out;
    } strips[] = {{"c:\\dir\\f.txt", "f.txt"}, {"a/b/c", "c"}, {"D:x", "x"}, {"name", "name"}};
    for (auto &c : strips) {
        SCOPED_TRACE(c.in);
        char *o = nullptr;
        zstrip(c.in, &o);
        EXPECT_STREQ(o, c.out);
    }
}

// Catches received names leaving the receiving directory, and the
// conversion's trimming and case rules.
TEST(NameForms, TransferToLocal)
{
    // Dot parts are dropped, not resolved: "a/./b/../c" gives "a/b/c", where resolving would give
    // "a/c". Drive and root go too, and a name with nothing left becomes NONAME.
    struct {
        const char *remote, *local;
    } cases[] = {
        {"  File.Txt ", "file.txt"},
        {"   ", "NONAME"},
        {"", "NONAME"},
        {"\x01\x02x", "x"},
        {"../../etc/passwd", "etc/passwd"},
        {"/etc/shadow", "etc/shadow"},
        {"C:\\Dir\\Sub\\F.TXT", "dir/sub/f.txt"},
        {"..\\..\\x", "x"},
        {"a/./b/../c", "a/b/c"},
        {"d:..", "NONAME"},
        {"//server/share/f", "server/share/f"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.remote);
        char out[ZMAXNAME + 1];
        zrtol(c.remote, out);
        EXPECT_STREQ(out, c.local);
    }
    // a name the file system refuses is made 8.3
    char out[ZMAXNAME + 1];
    // 255 bytes is the longest single name common Linux file systems take, so this one must come
    // through whole.
    zrtol(std::string(255, 'n').c_str(), out);
    EXPECT_EQ(std::string(out), std::string(255, 'n'));
    // Beyond the limit the fallback keeps eight characters, and with no dot in the name there is
    // no extension to add.
    zrtol(std::string(400, 'n').c_str(), out);
    EXPECT_STREQ(out, "nnnnnnnn");
}

// Catches a literal peer name escaping through a drive, a root or "..".
TEST(NameForms, PeerNameConfined)
{
    // Only parts that are exactly "." or ".." are removed, so "..." and "a..b" stay. Where nothing
    // remains the result is empty, not NONAME as from zrtol; a caller has to expect that.
    struct {
        const char *in, *out;
    } cases[] = {
        {"../x", "x"},           {"/abs/x", "abs/x"},  {"C:\\a\\b", "a/b"}, {"c:/a/../../b", "a/b"},
        {"..", ""},              {"a//b", "a/b"},      {"dir/", "dir"},     {"./.hidden", ".hidden"},
        {"...", "..."},          {"a..b", "a..b"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.in);
        char out[100];
        zpeername(c.in, out);
        EXPECT_STREQ(out, c.out);
    }
}

// Catches 8.3 names built wrongly.
TEST(NameForms, FatNames)
{
    // Each path part is converted by itself. The last dot splits name from extension, earlier dots
    // become underscores, and the pieces are cut to 8 and 3: "file.long.ext" becomes "file_long"
    // and "ext", then "file_lon.ext". Without a dot, "readme_txt" gets one in place of its
    // underscore.
    struct {
        const char *in, *out;
    } cases[] = {
        {"a.b.c", "a_b.c"},
        {"readme_txt", "readme.txt"},
        {"verylongfilename.text", "verylong.tex"},
        {".profile", "_profile"},
        {"dir.name/file.long.ext", "dir_name/file_lon.ext"},
        {"c:\\one two\\x;y", "c:\\one_two\\x_y"},
        {"./a", "./a"},
        {"short", "short"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.in);
        char buf[100];
        // fatname rewrites its argument in place, so it needs a writable copy and not the literal.
        strcpy(buf, c.in);
        fatname(buf);
        EXPECT_STREQ(buf, c.out);
    }
}

// Runs one whole expansion. The set makes the order of names irrelevant; count receives zxpand's
// own result, including -1 on overflow.
static std::set<std::string> expand(const char *spec, int *count = nullptr)
{
    int n = zxpand(spec);
    if (count)
        *count = n;
    std::set<std::string> got;
    char buf[ZMAXPATH + 1];
    int left;
    int expect = n;
    // For three names znext must return 3, 2, 1 and then 0. After an overflow expect starts at -1,
    // so handing out even one name fails the comparison.
    while ((left = znext(buf)) > 0) {
        EXPECT_EQ(left, expect--) << "znext counts the names left before the call";
        got.insert(buf);
    }
    // buf is never initialized here, so this holds only if the final znext call empties it, even
    // when the list had no names.
    EXPECT_EQ(buf[0], 0);
    return got;
}

// Catches hidden names matched by "*", "." and ".." in the list, and
// directories in the pattern not followed.
TEST_F(Names, ExpansionFollowsThePattern)
{
    ASSERT_EQ(mkdir("sub", 0755), 0);
    ASSERT_EQ(mkdir("sub/deep", 0755), 0);
    for (const char *f : {"A.TXT", "b.txt", ".hidden.txt", "c.doc", "sub/d.txt", "sub/e.doc",
                          "sub/deep/f.txt", "a*b"})
        writefile(path(f), "x");
    using S = std::set<std::string>;
    struct {
        std::string spec;
        S want;
    } cases[] = {
        {"*.txt", S{"A.TXT", "b.txt"}},
        {".*.txt", S{".hidden.txt"}},
        {".*", S{".hidden.txt"}},
        {"*/d.txt", S{"sub/d.txt"}},
        {"sub/*", S{"sub/d.txt", "sub/e.doc", "sub/deep"}},
        {"s?b/*/*.txt", S{"sub/deep/f.txt"}},
        {"c.doc", S{"c.doc"}},
        {"nothing*", S{}},
        {"missing", S{}},
        {"a\\*b", S{"a*b"}},
        {dir + "/*.doc", S{dir + "/c.doc"}},
        {"SUB/*.doc", S{"sub/e.doc"}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.spec);
        int n = 0;
        EXPECT_EQ(expand(c.spec.c_str(), &n), c.want);
        // A name listed twice would vanish in the set, but the count still shows it.
        EXPECT_EQ(n, (int)c.want.size());
    }
}

// Catches an overflowing list handing out a part of the names.
TEST_F(Names, OverflowStaysOverflow)
{
    // Each name is 241 or 242 characters, valid by itself; together the 45 come to 10880, more
    // than the list takes.
    for (int i = 0; i < 45; i++)
        writefile(path(std::string(240, 'l') + std::to_string(i)), "");
    writefile(path("s1"), "");
    writefile(path("s2"), "");
    int n = 0;
    expand("*", &n);
    EXPECT_EQ(n, -1);
    // The next expansion has to start clean, without the earlier overflow sticking.
    EXPECT_EQ(expand("s*", &n), (std::set<std::string>{"s1", "s2"}));
}

// Catches the checks before an open giving the wrong verdicts.
TEST_F(Names, ChecksBeforeOpening)
{
    writefile("f", "12345");
    mkdir("d", 0755);
    EXPECT_EQ(zchki("f"), 5);
    // zchki also leaves the size and name in these globals, so they are checked before another
    // call can change them.
    EXPECT_EQ(zinsize, 5);
    EXPECT_STREQ(zlastname, "f");
    EXPECT_EQ(zchki("d"), -2);
    EXPECT_EQ(zchki("none"), -1);
    EXPECT_EQ(isdir("d"), 1);
    EXPECT_EQ(isdir("d/"), 1);
    EXPECT_EQ(isdir("f"), 0);
    EXPECT_EQ(isdir(""), 0);
    EXPECT_EQ(isdir(nullptr), 0);
    // zchko refuses a directory or a null name, but gives 0 for existing and new files alike, so
    // it does not warn of an overwrite.
    EXPECT_EQ(zchko("d"), -1);
    EXPECT_EQ(zchko("f"), 0);
    EXPECT_EQ(zchko("new"), 0);
    EXPECT_EQ(zchko(nullptr), -1);
    EXPECT_EQ(fnvalid("f"), 1);
    EXPECT_EQ(fnvalid("new"), 1);
    EXPECT_EQ(fnvalid(std::string(300, 'x').c_str()), 0);
    EXPECT_GT(diskfree(0), 0);
    EXPECT_EQ(isfatdrive("f"), 0);
}

// Catches an unreadable file passed as readable (the check runs as an
// ordinary user: root reads everything).
TEST_F(Names, UnreadableFileIsRefused)
{
    ASSERT_TRUE(writefile("secret", "x"));
    ASSERT_EQ(chmod("secret", 0), 0);
    // zchki gives -3 here, distinct from -1 for missing and -2 for a directory; the lambda turns
    // the sign.
    EXPECT_EQ(asuser([] { return (int)-zchki("secret"); }), 3);
}

// Catches a listing that drops entries, their sizes, or leaks them.
TEST_F(Names, DirectoryListing)
{
    writefile("one", "1");
    writefile("three", "333");
    mkdir("sub", 0755);
    dirlist *l = dir_open((dir + "/").c_str());
    ASSERT_NE(l, nullptr);
    std::set<std::string> seen;
    dirent_rec *e;
    while ((e = dir_read(l)) != nullptr) {
        EXPECT_EQ(e->one, 1);
        EXPECT_EQ(e->namelen, (int)strlen(e->name));
        std::string n = e->name;
        seen.insert(n);
        if (n == "three") {
            EXPECT_EQ(e->size, 3);
        }
        if (n == "sub") {
            EXPECT_TRUE(e->attr & ZA_DIR);
        }
        EXPECT_NE(e->date, 0);
    }
    // "." and ".." must not appear among the entries.
    EXPECT_EQ(seen, (std::set<std::string>{"one", "three", "sub"}));
    EXPECT_EQ(dir_tell(l), 3);
    // The list has been read to its end, so only a working seek lets the next read return an
    // entry.
    dir_seek(l, 1);
    EXPECT_NE(dir_read(l), nullptr);
    dir_close(l);
    EXPECT_EQ(dir_open("one"), nullptr);
    EXPECT_EQ(dir_open(""), nullptr);

    std::set<std::string> found;
    // The pattern starts the search and a null argument continues it. Names come back without the
    // directory, which lets them equal those from dir_read.
    for (const char *n = os2_findfile((dir + "/*").c_str()); n; n = os2_findfile(nullptr))
        found.insert(n);
    EXPECT_EQ(found, seen);
}
