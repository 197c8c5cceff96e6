// File dates, outgoing attributes, copies, renames, backup names, directories
// to receive into, long names and the attribute word.
#include <gtest/gtest.h>
#include <cstring>
#include <ctime>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "cmd/settings.h"
#include "filetest.h"
#include "sys/files/files.h"

using Attributes = FileLayer;

// Turns wall-clock fields into a time in the zone the test runs in. struct tm counts years from
// 1900 and months from 0, so March 2001 goes in as 101 and 2.
static time_t localmoment(int y, int mo, int d, int h, int mi, int s)
{
    struct tm tm = {};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // With -1 mktime finds out for itself whether summer time applies; a fixed 0 would move the
    // July case by an hour in zones that have it.
    tm.tm_isdst = -1;
    return mktime(&tm);
}

static void settime(const std::string &p, time_t t)
{
    // Access and modification time are both set, to a whole second. A failed assertion here only
    // leaves this helper, not the test that called it.
    struct timespec ts[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), ts, 0), 0);
}

// The result points into d and does not copy it, so d must outlive every use of the attributes.
static xfattr withdate(char *d)
{
    xfattr a = {};
    a.date.val = d;
    a.date.len = (int)strlen(d);
    return a;
}

// Catches a two-digit year, fields out of order, or a wrong length.
TEST_F(Attributes, DateTextOfAFile)
{
    writefile("f", "x");
    struct {
        int y, mo, d, h, mi, s;
        const char *text;
    } cases[] = {
        {2001, 3, 5, 7, 8, 9, "20010305 07:08:09"},
        {1999, 12, 31, 23, 59, 59, "19991231 23:59:59"},
        {2038, 1, 19, 3, 14, 8, "20380119 03:14:08"},
        {2100, 7, 1, 12, 0, 0, "21000701 12:00:00"},
    };
    // In UTC the 2038 row is one second past what a signed 32-bit time can hold; the 2100 row is
    // past it in every zone.
    for (auto &c : cases) {
        SCOPED_TRACE(c.text);
        settime("f", localmoment(c.y, c.mo, c.d, c.h, c.mi, c.s));
        EXPECT_STREQ(zfcdat("f"), c.text);
        EXPECT_EQ(strlen(zfcdat("f")), 17u);
    }
    EXPECT_STREQ(zfcdat("none"), "");
}

// Catches malformed dates touching the file, and the day's overflow into
// the next month.
TEST_F(Attributes, SettingADate)
{
    writefile("f", "x");
    settime("f", localmoment(2000, 1, 1, 0, 0, 0));
    // A null after means the file must keep its date. Days 1 to 31 are taken in any month and
    // carried over, so 29 February 1995 becomes 1 March, while day 32 is refused.
    struct {
        const char *date;
        int result;
        const char *after;
    } cases[] = {
        {"19950229 10:00:00", 0, "19950301 10:00:00"},
        {"20240229 10:00:00", 0, "20240229 10:00:00"},
        {"19960431 23:59:59", 0, "19960501 23:59:59"},
        {"20010305 07:08:09", 0, "20010305 07:08:09"},
        {"1995022 10:00:00", -1, nullptr},
        {"19950229 10:00:00 ", -1, nullptr},
        {"19950229-10:00:00", -1, nullptr},
        {"1995022x 10:00:00", -1, nullptr},
        {"19951301 10:00:00", -1, nullptr},
        {"19950100 10:00:00", -1, nullptr},
        {"19950132 10:00:00", -1, nullptr},
        {"19950101 24:00:00", -1, nullptr},
        {"19950101 00:60:00", -1, nullptr},
        {"19950101 00:00:60", -1, nullptr},
        {"", -1, nullptr},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.date);
        std::string before = zfcdat("f");
        char d[40];
        strcpy(d, c.date);
        xfattr a = withdate(d);
        EXPECT_EQ(zstime("f", &a, 0), c.result);
        EXPECT_EQ(std::string(zfcdat("f")), c.after ? std::string(c.after) : before);
    }
    char d[] = "20010305 07:08:09";
    xfattr a = withdate(d);
    EXPECT_EQ(zstime("none", &a, 0), -1);
    // The last argument chooses the work: 0 sets the date, 1 compares it, and another value such
    // as 7 is refused.
    EXPECT_EQ(zstime("f", &a, 7), -1);
}

// Catches the update comparison reversed, and FAT's two-second times
// making an equal file look older.
TEST_F(Attributes, ComparingADate)
{
    writefile("f", "x");
    char d[] = "20010305 07:08:09";
    xfattr a = withdate(d);
    time_t t = localmoment(2001, 3, 5, 7, 8, 9);
    struct {
        time_t file;
        int want;
    } cases[] = {{t, 1}, {t + 60, 1}, {t - 60, 0}, {t - 1, 1}, {t - 2, 0}};
    // The wanted result is 1 when the file is at least as new as the given date. FAT keeps
    // 07:08:09 as 07:08:08, so one second older still counts as equal, but 07:08:07 is really
    // older.
    for (auto &c : cases) {
        SCOPED_TRACE(c.file - t);
        settime("f", c.file);
        EXPECT_EQ(zstime("f", &a, 1), c.want);
    }
    // The same one-second gap now counts as older: 07:08:10 is even and would be kept exactly, so
    // rounding cannot explain a file time of 07:08:09.
    char even[] = "20010305 07:08:10";
    xfattr b = withdate(even);
    settime("f", t);
    EXPECT_EQ(zstime("f", &b, 1), 0) << "an odd file time is no FAT time";
}

// Catches sizes cut to 32 bits and the length in K rounded down.
TEST_F(Attributes, OutgoingAttributes)
{
    struct {
        int64_t size, k;
    } cases[] = {{0, 0}, {1, 1}, {1024, 1}, {1025, 2}, {5368709121LL, 5242881}};
    // The length in K rounds up: 1025 bytes give 2, and 5368709121 is 5242880 K plus one byte,
    // giving 5242881.
    for (auto &c : cases) {
        SCOPED_TRACE(c.size);
        writefile("f", "");
        // Extending with truncate leaves a hole, so the 5 GB row needs hardly any disk space where
        // sparse files are supported.
        ASSERT_EQ(truncate("f", c.size), 0);
        // This call must come first: zfillattr is given no name and describes the file zchki
        // looked at.
        ASSERT_EQ(zchki("f"), c.size);
        xfattr a;
        // The filler makes a field that zfillattr forgets show up, where zeroed memory could pass
        // for an answer.
        memset(&a, 0x55, sizeof a);
        EXPECT_EQ(zfillattr(&a), 0);
        EXPECT_EQ(a.length, c.size);
        EXPECT_EQ(a.lengthk, c.k);
        EXPECT_EQ(std::string(a.date.val, a.date.len), std::string(zfcdat("f")));
        EXPECT_EQ(std::string(a.systemid.val, a.systemid.len), "UO");
        EXPECT_EQ(a.blksize, -1);
        EXPECT_EQ(a.type.len, 0);
        EXPECT_EQ(a.disposition.len, 0);
        EXPECT_EQ(a.sysparam.len, 0);
    }
}

// Catches a backup name that is already taken, or numbers compared as text.
TEST_F(Attributes, BackupNames)
{
    using V = std::vector<std::string>;
    // The highest number in use plus one is wanted, so 99 and 100 give 101; as text, 99 would win
    // and lead to the taken 100. Endings that are no number and other files' backups do not count.
    // After 9999 the name ends in a fixed text and bkupnum is -1.
    struct {
        const char *name;
        V existing;
        const char *want;
        int num;
    } cases[] = {
        {"name", V{"name"}, "name.~1~", 1},
        {"name", V{"name", "name.~1~", "name.~7~"}, "name.~8~", 8},
        {"name", V{"name", "name.~9~"}, "name.~10~", 10},
        {"name", V{"name", "name.~99~", "name.~100~"}, "name.~101~", 101},
        {"name", V{"name", "name.~12~", "name.~x~", "namesake.~40~"}, "name.~13~", 13},
        {"sub/r.txt", V{"sub/r.txt", "sub/r.txt.~2~"}, "sub/r.txt.~3~", 3},
        {"name", V{"name", "name.~9999~"}, "name.~xxxx~", -1},
    };
    mkdir("sub", 0755);
    for (auto &c : cases) {
        SCOPED_TRACE(c.want);
        for (auto &e : c.existing)
            writefile(e, "");
        char *s = nullptr;
        znewn(c.name, &s);
        EXPECT_STREQ(s, c.want);
        EXPECT_EQ(bkupnum, c.num);
        // Backups left behind would raise the number wanted in the next row.
        for (auto &e : c.existing)
            remove(e.c_str());
    }
    // the suffix must fit the name's 255 bytes
    std::string longname(254, 'q');
    writefile(longname, "");
    char *s = nullptr;
    // 254 characters plus the 4 of the suffix would be 258, so the name itself is cut to 251.
    znewn(longname.c_str(), &s);
    EXPECT_EQ(strlen(s), 255u);
    EXPECT_EQ(std::string(s), std::string(251, 'q') + ".~1~");
}

// Catches a copy or rename that replaces an existing file, misses a
// directory target, or leaves attributes behind.
TEST_F(Attributes, CopiesAndRenamesNeverReplace)
{
    writefile("a.txt", "aaa");
    setxattr_raw("a.txt", "user.tag", "t");
    chmod("a.txt", 0640);
    mkdir("d", 0755);
    EXPECT_EQ(zcopy("a.txt", "d"), 0);
    EXPECT_EQ(readfile("d/a.txt"), "aaa");
    EXPECT_EQ(xattr("d/a.txt", "user.tag"), "t");
    struct stat sb;
    ASSERT_EQ(stat("d/a.txt", &sb), 0);
    EXPECT_EQ(sb.st_mode & 0777, 0640u);

    writefile("b.txt", "bbb");
    EXPECT_EQ(zcopy("a.txt", "b.txt"), -1);
    EXPECT_EQ(readfile("b.txt"), "bbb");
    EXPECT_EQ(zcopy("none", "c.txt"), -1);
    // A failed copy must not leave an empty target behind.
    EXPECT_EQ(access("c.txt", F_OK), -1);

    EXPECT_EQ(zrename("a.txt", "b.txt"), -1);
    EXPECT_EQ(readfile("b.txt"), "bbb");
    EXPECT_EQ(readfile("a.txt"), "aaa");
    EXPECT_EQ(zrename("b.txt", "d/"), 0);
    EXPECT_EQ(readfile("d/b.txt"), "bbb");
    EXPECT_EQ(zrename("a.txt", "e.txt"), 0);
    EXPECT_EQ(readfile("e.txt"), "aaa");
    EXPECT_EQ(zrename("e.txt", "d"), 0) << "into the directory, under its own name";
    // The name d/a.txt is still taken by the copy made at the start.
    EXPECT_EQ(zrename("d/e.txt", "d/a.txt"), -1);
}

// Catches the file's own name made a directory, or a missing parent.
TEST_F(Attributes, DirectoriesOfAReceivedName)
{
    EXPECT_EQ(zmkdir("a/b/c.txt"), 0);
    struct stat sb;
    EXPECT_EQ(stat("a/b", &sb), 0);
    EXPECT_TRUE(S_ISDIR(sb.st_mode));
    EXPECT_EQ(stat("a/b/c.txt", &sb), -1);
    EXPECT_EQ(zmkdir("a/b/c.txt"), 0) << "existing directories are fine";
    // Without a slash there is no directory to make, which counts as success.
    EXPECT_EQ(zmkdir("plain"), 0);
    EXPECT_EQ(zmkdir(""), -1);
    writefile("f", "");
    EXPECT_EQ(zmkdir("f/x"), -1);
    // This name has no slash either, so it is its length that must be refused.
    EXPECT_EQ(zmkdir(std::string(5000, 'a').c_str()), -1);
}

// Catches the long name stored in any other form than its own attribute.
TEST_F(Attributes, LongNames)
{
    writefile("f", "");
    char *s = nullptr;
    ASSERT_EQ(os2getlongname("f", &s), 0);
    EXPECT_STREQ(s, "");
    ASSERT_EQ(os2setlongname("f", "My Long File Name.document"), 0);
    // The explicit count of 4 keeps the NUL in the prefix. 0x1A is 26, the number of characters in
    // the name that follows.
    EXPECT_EQ(xattr("f", "user..LONGNAME"),
              std::string("\xfd\xff\x1a\x00", 4) + "My Long File Name.document");
    ASSERT_EQ(os2getlongname("f", &s), 0);
    EXPECT_STREQ(s, "My Long File Name.document");
    EXPECT_EQ(os2getlongname("none", &s), -1);
    EXPECT_EQ(os2setlongname("f", std::string(70000, 'x').c_str()), -1);
}

// Catches the read-only bit not mapped to the write permissions, or bits
// outside the mask applied.
TEST_F(Attributes, AttributeWord)
{
    writefile("f", "");
    writefile(".dot", "");
    chmod("f", 0644);
    EXPECT_EQ(zattrof("f"), 0u);
    EXPECT_EQ(zattrof(".dot"), (uint32_t)ZA_HIDDEN);
    // Only the directory bit is compared, since the scratch directory may carry others.
    EXPECT_EQ(zattrof(dir.c_str()) & ZA_DIR, (uint32_t)ZA_DIR);
    struct stat sb;
    zattrword = ZA_RDONLY | ZA_ARCHIVED;
    lblfeatures = 0x47;
    EXPECT_EQ(zsetattrib("f"), 0);
    ASSERT_EQ(stat("f", &sb), 0);
    EXPECT_EQ(sb.st_mode & 0777, 0444u);
    EXPECT_EQ(zattrof("f"), (uint32_t)ZA_RDONLY);
    // The mask now lacks only the lowest bit, so the read-only request still in zattrword is
    // ignored and the owner's write permission comes back: 0444 turns into 0644.
    lblfeatures = 0x46;
    EXPECT_EQ(zsetattrib("f"), 0);
    ASSERT_EQ(stat("f", &sb), 0);
    EXPECT_EQ(sb.st_mode & 0777, 0644u);
    EXPECT_EQ(zgetattrib("none"), -1);
    // The failed call must also clear the word set above, or it could be applied to the next file.
    EXPECT_EQ(zattrword, 0u);
}

// Catches the room check ignoring the file that an overwrite replaces.
TEST_F(Attributes, RoomForAReceivedFile)
{
    EXPECT_EQ(zchkspa("new.txt", 1), 1);
    EXPECT_EQ(zchkspa("no/such/dir/new.txt", 1), 1);
    EXPECT_EQ(zchkspa("new.txt", INT64_MAX / 2), 0);
    writefile("big", "");
    int64_t freeb = diskfree(0);
    // The file's length now equals the free space, though as a hole it uses up almost none of it.
    ASSERT_EQ(truncate("big", freeb), 0);
    fncact = 2;
    // One and a half times the free space is too much by itself. With fncact at 1 the old file's
    // length counts as room too, making twice the free space, and the answer turns to 1.
    EXPECT_EQ(zchkspa("big", freeb + freeb / 2), 0);
    fncact = 1;
    EXPECT_EQ(zchkspa("big", freeb + freeb / 2), 1);
}
