// The labeled-file format: the header as sent, and a labeled file received
// back into a file with its name, attribute word and extended attributes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <string>
#include "cmd/cmdline.h"
#include "cmd/settings.h"
#include "filetest.h"
#include "sys/files/files.h"
#include "sys/startup.h"

namespace {

std::string two(size_t n)
{
    char b[8];
    snprintf(b, sizeof b, "%02zu", n);
    return b;
}

std::string counted(const std::string &t)
{
    std::string n = std::to_string(t.size());
    return two(n.size()) + n + t;
}

std::string le32(uint32_t v)
{
    std::string s(4, 0);
    for (int i = 0; i < 4; i++)
        s[i] = (char)(v >> (8 * i));
    return s;
}

std::string le16(uint16_t v)
{
    return std::string{(char)(v & 0xff), (char)(v >> 8)};
}

// The header as the receiving side must find it, built from the layout.
std::string header(const std::string &name, uint32_t attr, uint32_t listsize)
{
    std::string pv = std::to_string(vernum);
    std::string sz = std::to_string(listsize);
    return std::string("PALVEX LABELED FILE:02UO04VERS") + counted(os2version()) + "05PVERS" + "02" +
           two(pv.size()) + pv + "08FILENAME" + counted(name) + "04ATTR" + "04" + le32(attr) +
           "09EABUFSIZE" + two(sz.size()) + sz;
}

// One list entry; last entries carry next offset 0.
std::string entry(const std::string &name, const std::string &value, bool last)
{
    std::string e = le32(0) + std::string(1, 0) + std::string(1, (char)name.size()) +
                    le16((uint16_t)value.size()) + name + std::string(1, 0) + value;
    if (!last) {
        while (e.size() % 4)
            e.push_back(0);
        e.replace(0, 4, le32((uint32_t)e.size()));
    }
    return e;
}

std::string list(const std::string &entries)
{
    return le32((uint32_t)(entries.size() + 4)) + entries;
}

std::string data(size_t n)
{
    std::string s(n, 0);
    for (size_t i = 0; i < n; i++)
        s[i] = (char)(i % 253);
    return s;
}

}  // namespace

struct Labeled : FileLayer {
    void SetUp() override
    {
        FileLayer::SetUp();
        binary = 3;
    }
    std::string send(const std::string &name)
    {
        EXPECT_EQ(zopeni(ZXINFN, name.c_str()), 1);
        std::string s = drainfile2();
        EXPECT_EQ(zclosefn(ZXINFN), 1);
        return s;
    }
    int receive(const std::string &name, const std::string &stream)
    {
        EXPECT_EQ(zopeno(ZXOUTFN, name.c_str(), nullptr, nullptr), 1);
        int fed = feedfile3(stream);
        int closed = zclosefn(ZXOUTFN);
        return fed < 0 ? -1 : closed;
    }
};

struct LabeledLarge : Labeled {
    bool bigattrs() const override { return true; }
};

// Catches any byte of the header out of place: tags, counts, lengths, the
// attribute word's byte order, the list.
TEST_F(Labeled, HeaderIsWrittenByteForByte)
{
    writefile("doc.txt", "hello");
    setxattr_raw("doc.txt", "user.color", "blue");
    ASSERT_EQ(chmod("doc.txt", 0444), 0);
    std::string l = list(entry("color", "blue", true));
    ASSERT_EQ(l, std::string("\x16\0\0\0" "\0\0\0\0" "\0\x05\x04\0" "color\0" "blue", 22));
    EXPECT_EQ(send("doc.txt"), header("doc.txt", 1, 22) + l + "hello");
}

// Catches a header left out, or a list not sent, for a file without attributes.
TEST_F(Labeled, FileWithoutAttributesCarriesAnEmptyList)
{
    writefile("plain", "x");
    EXPECT_EQ(send("plain"), header("plain", 0, 4) + le32(4) + "x");
}

// Catches data, attributes, attribute word or long name lost on the way.
TEST_F(Labeled, RoundTripRestoresDataAndAttributes)
{
    for (size_t n : {0, 100, 4096, 9000}) {
        SCOPED_TRACE(n);
        std::string body = data(n);
        writefile("src", body);
        setxattr_raw("src", "user.color", "blue");
        setxattr_raw("src", "user.empty", "");
        ASSERT_EQ(os2setlongname("src", "A Long Name With Blanks.text"), 0);
        ASSERT_EQ(chmod("src", 0444), 0);
        std::string stream = send("src");
        ASSERT_EQ(receive("dst", stream), 1);
        EXPECT_TRUE(samebytes(readfile("dst"), body));
        EXPECT_EQ(xattr("dst", "user.color"), "blue");
        EXPECT_EQ(xattr("dst", "user.empty"), "");
        char *ln = nullptr;
        ASSERT_EQ(os2getlongname("dst", &ln), 0);
        EXPECT_STREQ(ln, "A Long Name With Blanks.text");
        struct stat sb;
        ASSERT_EQ(stat("dst", &sb), 0);
        EXPECT_EQ(sb.st_mode & 0222, 0u) << "read-only not restored";
        chmod("src", 0644);
        chmod("dst", 0644);
        remove("src");
        remove("dst");
    }
}

// Catches a list that spans buffers losing bytes, or file data starting
// in the wrong place after it.
TEST_F(LabeledLarge, ListLongerThanABuffer)
{
    std::string big = data(6000);
    writefile("src", "after the list");
    setxattr_raw("src", "user.big", big);
    std::string stream = send("src");
    std::string l = list(entry("big", big, true));
    EXPECT_TRUE(samebytes(stream, header("src", 0, (uint32_t)l.size()) + l + "after the list"));
    ASSERT_EQ(receive("dst", stream), 1);
    EXPECT_EQ(readfile("dst"), "after the list");
    EXPECT_TRUE(samebytes(xattr("dst", "user.big"), big));
}

// Catches the list's end on the sender's buffer edge taking data into the
// first buffer or dropping the list too early.
TEST_F(LabeledLarge, ListEndingOnTheBufferEdge)
{
    writefile("src", data(5000));
    // header + list == 4096: the list holds one entry "pad" of v bytes
    size_t v = 0;
    for (int i = 0; i < 3; i++) {
        size_t lsize = 4 + 8 + 4 + v;
        v = 4096 - header("src", 0, (uint32_t)lsize).size() - 16;
    }
    std::string value(v, 'p');
    setxattr_raw("src", "user.pad", value);
    std::string l = list(entry("pad", value, true));
    std::string h = header("src", 0, (uint32_t)l.size());
    ASSERT_EQ(h.size() + l.size(), 4096u);

    ASSERT_EQ(zopeni(ZXINFN, "src"), 1);
    int first = zinfill();
    ASSERT_GE(first, 0);
    EXPECT_EQ(zinleft, 4095);
    EXPECT_TRUE(samebytes(std::string((char *)zinbuf, 4096), h + l));
    EXPECT_NE(pFEAList, nullptr);
    zinleft = 0;
    std::string rest = drainfile2();
    EXPECT_TRUE(samebytes(rest, data(5000)));
    EXPECT_EQ(pFEAList, nullptr);
    zclosefn(ZXINFN);

    ASSERT_EQ(receive("dst", h + l + data(5000)), 1);
    EXPECT_TRUE(samebytes(readfile("dst"), data(5000)));
    EXPECT_TRUE(samebytes(xattr("dst", "user.pad"), value));
}

// Catches a plain file received in labeled mode being altered, and a header
// looked for in buffers after the first.
TEST_F(Labeled, UnlabeledDataIsWrittenUnchanged)
{
    std::string fake = header("x", 0, 4) + le32(4);
    struct {
        const char *name;
        std::string data;
    } cases[] = {
        {"short", "abc"},
        {"one buffer", data(4096)},
        {"title in the second buffer", data(4096) + fake + "tail"},
        {"title near the start", " " + fake},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(receive("dst", c.data), 1);
        EXPECT_TRUE(samebytes(readfile("dst"), c.data));
    }
}

// Catches a lying header overrunning a buffer, being written as data, or
// setting attributes: every such file fails and stays empty.
TEST_F(Labeled, LyingHeadersFailTheFile)
{
    std::string good = list(entry("k", "v", true));
    std::string h = header("f", 0, (uint32_t)good.size());
    size_t attrat = h.find("04ATTR04");
    size_t sizeat = h.find("09EABUFSIZE");
    struct {
        const char *name;
        std::string stream;
    } cases[] = {
        {"attribute length 03", h.substr(0, attrat) + "04ATTR03" + h.substr(attrat + 8) + good},
        {"list size beyond reason", h.substr(0, sizeat) + "09EABUFSIZE09999999999" + good},
        {"list size below its own word", h.substr(0, sizeat) + "09EABUFSIZE013" + good},
        {"version longer than the data", "PALVEX LABELED FILE:02UO04VERS049000" + std::string(100, 'v')},
        {"count field not digits", "PALVEX LABELED FILE:02UO04VERSx1" + h.substr(36)},
        {"count field of 0 digits", "PALVEX LABELED FILE:02UO04VERS00" + h.substr(36)},
        {"header cut short", h.substr(0, sizeat + 5)},
        {"lost sync at FILENAME", [&] {
             std::string s = h;
             s.replace(s.find("08FILENAME"), 10, "08FILENAMX");
             return s + good;
         }()},
        {"list word lies about its size", h + le32(5000) + good.substr(4)},
        {"name runs past the list", header("f", 0, 14) + le32(14) + le32(0) + std::string(1, 0) +
                                        std::string(1, (char)200) + le16(0) + "ab"},
        {"next entry points backwards", [&] {
             std::string e = entry("a", "1", false) + entry("b", "2", true);
             e.replace(0, 4, le32(2));
             std::string l = list(e);
             return header("f", 0, (uint32_t)l.size()) + l;
         }()},
        {"list cut short", h + good.substr(0, 10)},
        {"big list cut short", header("f", 0, 9000) + le32(9000) + std::string(5000, 0)},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(receive("dst", c.stream + data(50)), -1);
        EXPECT_EQ(readfile("dst"), "");
        for (auto &n : xattrnames("dst"))
            ADD_FAILURE() << "attribute set: " << n;
        remove("dst");
    }
}

// Catches attributes outside the user namespace being set from a peer's list.
TEST_F(Labeled, OnlyUserAttributesAreSet)
{
    std::string l = list(entry("trusted.evil", "1", false) + entry("security.evil", "2", false) +
                         entry("ok", "3", true));
    ASSERT_EQ(receive("dst", header("f", 0, (uint32_t)l.size()) + l + "data"), 1);
    EXPECT_EQ(readfile("dst"), "data");
    for (auto &n : xattrnames("dst"))
        EXPECT_EQ(n.rfind("user.", 0), 0u) << n;
    EXPECT_EQ(xattr("dst", "user.ok"), "3");
    EXPECT_EQ(xattr("dst", "trusted.evil"), "");
}

// Catches a list kept after its file closed (not applied, or cut off),
// which made the next file take its header as data.
TEST_F(Labeled, EveryFileStartsWithAFreshHeaderTest)
{
    std::string l = list(entry("k", "v", true));
    std::string full = header("f", 0, (uint32_t)l.size()) + l + "body";

    lblfeatures = 0;
    ASSERT_EQ(receive("one", full), 1);
    EXPECT_EQ(readfile("one"), "body");
    EXPECT_EQ(xattr("one", "user.k"), "") << "applied with every feature off";

    lblfeatures = 0x47;
    EXPECT_EQ(receive("two", header("f", 0, 900) + le32(900) + "cut"), -1);

    EXPECT_EQ(zopeno(ZXOUTFN, "three", nullptr, nullptr), 1);
    feedfile3(full);
    EXPECT_EQ(zclosefn(ZXOUTFN), 1);
    EXPECT_EQ(readfile("three"), "body");
    EXPECT_EQ(xattr("three", "user.k"), "v");
}

// Catches features that are off being restored anyway.
TEST_F(Labeled, FeatureMaskSelectsWhatIsRestored)
{
    std::string l = list(entry("k", "v", true));
    std::string stream = header("f", 1, (uint32_t)l.size()) + l + "body";
    struct stat sb;

    lblfeatures = 0x40;
    ASSERT_EQ(receive("eas", stream), 1);
    EXPECT_EQ(xattr("eas", "user.k"), "v");
    ASSERT_EQ(stat("eas", &sb), 0);
    EXPECT_NE(sb.st_mode & 0200, 0u) << "read-only restored while off";

    lblfeatures = 0x01;
    ASSERT_EQ(receive("ro", stream), 1);
    EXPECT_EQ(xattr("ro", "user.k"), "");
    ASSERT_EQ(stat("ro", &sb), 0);
    EXPECT_EQ(sb.st_mode & 0222, 0u);
    chmod("ro", 0644);
}

// Catches a sender's list left over from a file closed early, so that the
// next file went without its own header.
TEST_F(LabeledLarge, NextSentFileGetsItsOwnHeader)
{
    writefile("a", "aaa");
    setxattr_raw("a", "user.big", data(6000));
    writefile("b", "bbb");
    ASSERT_EQ(zopeni(ZXINFN, "a"), 1);
    ASSERT_GE(zinfill(), 0);
    zclosefn(ZXINFN);
    EXPECT_EQ(pFEAList, nullptr);
    EXPECT_EQ(send("b"), header("b", 0, 4) + le32(4) + "bbb");
}
