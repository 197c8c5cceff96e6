// The transfer files: the receiver's open with its collision backup, the
// close of a complete or incomplete file, the sender's open, and the
// server's restriction to plain names.
#include <cstdlib>
#include <cstring>
#include "xfiles_fixture.h"
#include "cmd/logcmd.h"
#include "cmd/settings.h"
#include "sys/files/files.h"
#include "xfer/attr.h"
#include "xfer/encode.h"
#include "xfer/protocol.h"
#include "xfer/protostate.h"
#include "xfer/recv.h"
#include "xfer/send.h"
#include "xfer/xfiles.h"

using TransferFiles = XferFiles;

static void feed(const std::string &s)
{
    for (unsigned char c : s)
        ASSERT_EQ(putfil(c), 0);
}

// Catches a backup that is not made, made under the wrong name, or that
// loses the old file when the rename fails.
TEST_F(TransferFiles, BackupOfTheExistingFile)
{
    ASSERT_TRUE(writefile("a.txt", "old\n"));
    strcpy(ofn1, "a.txt");
    char *bk = nullptr;
    znewn("a.txt", &bk);
    ASSERT_STREQ(bk, "a.txt.~1~");
    strcpy(ofn2, bk);
    xfattr a;
    attrinit(&a);
    ASSERT_EQ(opena("a.txt", &a), 1);
    feed("new\n");
    EXPECT_GT(clsof(0), 0);
    EXPECT_EQ(getfile("a.txt"), "new\n");
    EXPECT_EQ(getfile("a.txt.~1~"), "old\n");
    std::string log = tlogtext();
    EXPECT_NE(log.find(" local name: a.txt\n mode: text\n file character-set ascii\n"
                       " xfer character-set transparent\n"),
              std::string::npos) << log;

    // a backup name already taken: nothing is replaced, the open fails
    ASSERT_TRUE(writefile("b", "mine"));
    ASSERT_TRUE(writefile("b.~1~", "taken"));
    strcpy(ofn1, "b");
    strcpy(ofn2, "b.~1~");
    ermsgp = "";
    EXPECT_EQ(opena("b", &a), 0);
    EXPECT_STREQ(ermsgp, "Can't create backup file");
    EXPECT_EQ(getfile("b"), "mine");
    EXPECT_EQ(getfile("b.~1~"), "taken");
}

// Catches an overwrite or append that still makes a backup, and an append
// that replaces instead of adding.
TEST_F(TransferFiles, CollisionActionsAtOpen)
{
    const struct {
        const char *what;
        int action;
        const char *want;
    } cases[] = {
        {"overwrite", 1, "new"},
        {"append", 3, "oldnew"},
        {"rename (the new name is opened)", 0, "new"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writefile("x", "old"));
        fncact = c.action;
        strcpy(ofn1, "x");
        strcpy(ofn2, "x.~1~");
        xfattr a;
        attrinit(&a);
        ASSERT_EQ(opena("x", &a), 1);
        feed("new");
        clsof(0);
        EXPECT_EQ(getfile("x"), c.want);
        EXPECT_FALSE(exists("x.~1~"));
        remove("x");
    }
}

// Catches an incomplete file kept when it should go, deleted when it should
// stay, and above all a failed append or RESEND that deletes the user's own
// file instead of cutting it back to what it held.
TEST_F(TransferFiles, IncompleteFile)
{
    const struct {
        const char *what;
        int keep;
        int action;        // collision action
        int resend;        // the A packet asks for a RESEND
        const char *old;   // the file before, null none
        const char *want;  // after the failed transfer, "<none>" deleted
        const char *logged;
    } cases[] = {
        {"new file, kept", 1, 2, 0, nullptr, "partial", " incomplete: kept"},
        {"new file, discarded", 0, 2, 0, nullptr, "<none>", " incomplete: discarded"},
        {"overwritten file, discarded", 0, 1, 0, "old", "<none>", " incomplete: discarded"},
        {"append, kept", 1, 3, 0, "old", "oldpartial", " incomplete: kept"},
        {"append, discarded", 0, 3, 0, "old", "old", " incomplete: discarded"},
        {"resend, discarded", 0, 2, 1, "0123456789", "0123456789", " incomplete: discarded"},
        {"resend, kept", 1, 2, 1, "0123456789", "0123456789partial", " incomplete: kept"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        keepincomplete = c.keep;
        fncact = c.action;
        binary = 1;
        remove("in");
        if (c.old) {
            ASSERT_TRUE(writefile("in", c.old));
        }
        strcpy(filnam, "in");
        strcpy(ofn1, "in");
        ofn2[0] = '\0';
        xfattr a;
        attrinit(&a);
        if (c.resend) {
            ASSERT_EQ(gattr("\"\"B8+!R@ ", &a), 0);
        }
        std::string before = tlogtext();
        ASSERT_EQ(opena("in", &a), 1);
        feed("partial");
        EXPECT_GT(clsof(1), 0);
        EXPECT_EQ(getfile("in"), c.want);
        std::string added = tlogtext().substr(before.size());
        EXPECT_NE(added.find(std::string(c.logged) + "\n"), std::string::npos) << added;
        EXPECT_EQ(fncact, c.action);
        EXPECT_EQ(binary, 1);
    }
}

// Catches a receiver to standard output that deletes a file of the same
// name in the current directory when the transfer fails.
TEST_F(TransferFiles, StandardOutputIsNeverDeleted)
{
    ASSERT_TRUE(writefile("victim", "precious"));
    rcvstdout = 1;
    keepincomplete = 0;
    strcpy(filnam, "victim");
    strcpy(ofn1, "victim");
    xfattr a;
    attrinit(&a);
    fdcapture out;
    ASSERT_TRUE(out.start(1));
    int opened = opena("victim", &a);
    feed("streamed");
    clsof(1);
    std::string got = out.stop();
    EXPECT_EQ(opened, 1);
    EXPECT_NE(got.find("streamed"), std::string::npos);
    EXPECT_EQ(getfile("victim"), "precious");
}

// Catches a discarded file that is created anyway, and a server that reads
// or writes outside its directory while CD is disabled.
TEST_F(TransferFiles, OpensThatAreRefused)
{
    fcb f{};
    xfattr a;
    attrinit(&a);
    discardfile = 1;
    EXPECT_EQ(openo("gone", &a, &f), 1);
    EXPECT_FALSE(exists("gone"));
    EXPECT_NE(tlogtext().find(" open cancelled\n"), std::string::npos);
    discardfile = 0;

    ASSERT_TRUE(writefile("sub", ""));
    remove("sub");
    ASSERT_EQ(system("mkdir -p sub && echo hi > sub/f && echo hi > f"), 0);
    server = 1;
    en_cwd = 0;
    EXPECT_EQ(openi("sub/f"), 0);
    EXPECT_EQ(openo("sub/g", &a, &f), 0);
    EXPECT_FALSE(exists("sub/g"));
    EXPECT_EQ(openi("f"), 1);
    zclosefn(ZXINFN);
    std::string log = tlogtext();
    EXPECT_NE(log.find("sub/f authorization failure\n"), std::string::npos) << log;
    EXPECT_NE(log.find("sub/g authorization failure\n"), std::string::npos) << log;
    en_cwd = 1;
    EXPECT_EQ(openi("sub/f"), 1);
    zclosefn(ZXINFN);
    server = 0;
}

// Catches a sender that gives up on a name the peer's form of which exists
// here, and one that says nothing about a file it could not open.
TEST_F(TransferFiles, SenderOpen)
{
    ASSERT_TRUE(writefile("notes.txt", "abc"));
    EXPECT_EQ(openi("notes.txt"), 1);
    zclosefn(ZXINFN);
    EXPECT_EQ(openi("NOTES.TXT"), 1);
    zclosefn(ZXINFN);
    EXPECT_EQ(openi("missing"), 0);
    EXPECT_NE(tlogtext().find("missing could not be opened\n"), std::string::npos);
}

// Catches text written to the console in the mode of the last file, and a
// mode that stays text after it.
TEST_F(TransferFiles, TextToTheConsole)
{
    binary = 1;
    xfattr a;
    attrinit(&a);
    fdcapture out;
    ASSERT_TRUE(out.start(1));
    int r = opentrm(&a);
    EXPECT_EQ(binary, 0);
    feed("line one\r\nline two\r\n");
    clsof(0);
    std::string got = out.stop();
    EXPECT_EQ(r, 1);
    EXPECT_EQ(binary, 1);
    EXPECT_NE(got.find("line one\nline two\n"), std::string::npos) << got;
}

// Catches attributes of an incoming file missing from the debug log, or
// shown under the wrong field.
TEST_F(TransferFiles, AttributesInTheDebugLog)
{
    ASSERT_EQ(opendebuglog("d.log", 0), 1);
    xfattr a;
    attrinit(&a);
    ASSERT_EQ(gattr("\"\"B8#120240102 03:04:05!!31$3000@ ", &a), 0);
    ASSERT_EQ(opena("in.bin", &a), 1);
    clsof(0);
    closelog(LOGD_DEBUG);
    std::string log = getfile("d.log");
    EXPECT_NE(log.find("Attributes for incoming file [in.bin]\n length in K=3\n file type[B8]\n"
                       " creation date[20240102 03:04:05]\n"),
              std::string::npos) << log;
    EXPECT_NE(log.find(" blksize=-1\n"), std::string::npos);
    EXPECT_NE(log.find(" sysparam[]\n length=3000\n reply[]\n"), std::string::npos);
}

// Catches a cancel that moves the user's file to its backup name although
// nothing is then written in its place.
TEST_F(TransferFiles, CancelBeforeTheOpenLeavesTheFile)
{
    const struct {
        const char *what;
        int *flag;
    } cases[] = {
        {"file cancelled", &cxseen},
        {"batch cancelled", &czseen},
        {"file refused", &discardfile},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writefile("a.txt", "mine"));
        remove("a.txt.~1~");
        fncact = 2;
        strcpy(ofn1, "a.txt");
        strcpy(ofn2, "a.txt.~1~");
        ofn1exists = 1;
        xfattr a;
        attrinit(&a);
        *c.flag = 1;
        EXPECT_EQ(opena("a.txt", &a), 1);
        clsof(1);
        *c.flag = 0;
        EXPECT_EQ(getfile("a.txt"), "mine");
        EXPECT_FALSE(exists("a.txt.~1~"));
    }
}

// Catches a file cut short by an error that is logged as complete or
// counted in the transaction's totals, on either side.
TEST_F(TransferFiles, FileEndedByAnErrorCountsNowhere)
{
    const struct {
        const char *what;
        bool sending;
        int keep;
    } cases[] = {
        {"sending", true, 1},
        {"receiving, kept", false, 1},
        {"receiving, discarded", false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        keepincomplete = c.keep;
        totchars = 0;
        filesfailed = 0;
        ASSERT_TRUE(writefile("out.txt", "some text\n"));
        remove("in");
        std::string before = tlogtext();
        xfattr a;
        attrinit(&a);
        if (c.sending) {
            ASSERT_EQ(openi("out.txt"), 1);
        } else {
            strcpy(ofn1, "in");
            ofn2[0] = '\0';
            ASSERT_EQ(opena("in", &a), 1);
            feed("partial");
        }
        filechars = 7;
        clsfailed();
        EXPECT_EQ(filesfailed, 1);
        EXPECT_EQ(totchars, 0);
        std::string added = tlogtext().substr(before.size());
        EXPECT_EQ(added.find(" complete"), std::string::npos) << added;
        EXPECT_EQ(zisopen(ZXINFN), 0);
        EXPECT_EQ(zisopen(ZXOUTFN), 0);
    }
    // a file that did arrive still counts
    totchars = 0;
    filesfailed = 0;
    strcpy(ofn1, "in");
    xfattr a;
    attrinit(&a);
    remove("in");
    ASSERT_EQ(opena("in", &a), 1);
    feed("whole");
    filechars = 5;
    clsof(0);
    EXPECT_EQ(totchars, 5);
    EXPECT_EQ(filesfailed, 0);
}

// Catches a file the peer asked to have printed that is deleted although
// it was never printed: here the print command cannot be found.
TEST_F(TransferFiles, UnprintedFileIsKept)
{
    const char *oldpath = getenv("PATH");
    std::string saved = oldpath ? oldpath : "";
    setenv("PATH", dir.c_str(), 1);
    strcpy(ofn1, "p.txt");
    strcpy(filnam, "p.txt");
    xfattr a{};
    attrinit(&a);
    static char disp[] = "P-o draft";
    a.disposition.val = disp;
    a.disposition.len = (int)strlen(disp);
    ASSERT_EQ(opena("p.txt", &a), 1);
    feed("to print\n");
    int before = exitstatus;
    EXPECT_EQ(reof("p.txt", &a), 0);
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(getfile("p.txt"), "to print\n");
    EXPECT_EQ(success, 0);
    EXPECT_NE(exitstatus & ACT_RECEIVE, 0);
    exitstatus = before;
    EXPECT_NE(tlogtext().find("Failure to print p.txt\n"), std::string::npos) << tlogtext();
}
