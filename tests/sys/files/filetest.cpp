/*
 * Gives each file test an empty directory of its own and the helpers to look at what the file
 * layer did there. SetUp makes that directory current, so tests can use bare names; TearDown
 * closes the file numbers, goes back and deletes it. The last two helpers move bytes through the
 * layer's own buffers, so the file must be open first.
 */
#include "filetest.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/xattr.h>
#include <unistd.h>
#include "cmd/settings.h"
#include "sys/files/files.h"

void FileLayer::SetUp()
{
    char buf[4096];
    oldcwd = getcwd(buf, sizeof buf) ? buf : "/";
    dir = scratch_dir();
    if (bigattrs()) {
        char tmpl[] = "/dev/shm/palvex-test-XXXXXX";
        // A skip leaves SetUp at once but TearDown still runs, so oldcwd and dir must already be
        // usable here.
        if (!mkdtemp(tmpl))
            GTEST_SKIP() << "no tmpfs for large attributes";
        rmdir(dir.c_str());
        dir = tmpl;
        std::string probe = dir + "/probe";
        writefile(probe, "");
        std::string big(6000, 'b');
        if (setxattr(probe.c_str(), "user.probe", big.data(), big.size(), 0) != 0)
            GTEST_SKIP() << "no file system here takes large attributes";
        remove(probe.c_str());
    }
    ASSERT_EQ(chdir(dir.c_str()), 0);
    setdefaults();
}

void FileLayer::TearDown()
{
    for (int n = 2; n < ZNFILS; n++)
        zclosefn(n);
    setdefaults();
    if (chdir(oldcwd.c_str()) != 0)
        ADD_FAILURE() << "cannot return to " << oldcwd;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

std::string xattr(const std::string &path, const std::string &name)
{
    char buf[70000];
    ssize_t n = getxattr(path.c_str(), name.c_str(), buf, sizeof buf);
    return n < 0 ? std::string() : std::string(buf, (size_t)n);
}

void setxattr_raw(const std::string &path, const std::string &name, const std::string &value)
{
    ASSERT_EQ(setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0), 0) << name;
}

std::vector<std::string> xattrnames(const std::string &path)
{
    char buf[70000];
    ssize_t n = listxattr(path.c_str(), buf, sizeof buf);
    std::vector<std::string> out;
    // The names lie end to end, each closed by a NUL. A failed listing gives -1 and so an empty
    // result.
    for (ssize_t i = 0; i < n;) {
        std::string nm(buf + i);
        i += (ssize_t)nm.size() + 1;
        out.push_back(nm);
    }
    return out;
}

::testing::AssertionResult samebytes(const std::string &got, const std::string &want)
{
    if (got == want)
        return ::testing::AssertionSuccess();
    size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i])
        i++;
    return ::testing::AssertionFailure() << got.size() << " bytes where " << want.size()
                                         << " were wanted; first difference at " << i;
}

std::string drainfile2()
{
    std::string out;
    for (;;) {
        // At 1 left, the count drops to 0 and the last byte is taken; the next round reaches -1,
        // and zinfill refills the buffer and itself returns the first byte, or a negative value at
        // the end.
        int c = (--zinleft < 0) ? zinfill() : *zinnext++;
        if (c < 0)
            break;
        out.push_back((char)c);
    }
    return out;
}

int feedfile3(const std::string &data)
{
    for (unsigned char c : data) {
        *zoutnext++ = c;
        // Only a full buffer is written out here, so a shorter rest stays behind for a later dump
        // or the close.
        if (++zoutcnt >= ZBUFSIZ && zoutdump() < 0)
            return -1;
    }
    return 0;
}
