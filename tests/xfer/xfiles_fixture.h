#pragma once
// The attribute, transfer-file and display tests share this: a scratch
// directory as the current directory, every setting they read back at its
// initial value, the transaction log written to a file of the scratch
// directory, and a real pty pair as the line.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "harness/fileio.h"
#include "harness/pty.h"
#include "xfertest.h"

struct XferFiles : ::testing::Test {
    std::string dir;
    std::string oldcwd;
    ptyline line;
    void SetUp() override;
    void TearDown() override;
    std::string tlogtext();     // the transaction log so far, its header left out
};

// The file's content, "<none>" when it does not exist.
inline std::string getfile(const std::string &path)
{
    bool ok;
    std::string s = readfile(path, &ok);
    return ok ? s : "<none>";
}

// A 24 x 80 terminal that understands what the fullscreen form uses: cursor
// addressing, erase to the end of the line or screen, CR, LF; with utf8 a
// UTF-8 sequence takes one cell, else every byte does.
struct vt {
    std::vector<std::vector<std::string>> cell;
    int row = 0, col = 0;
    bool utf8;
    explicit vt(bool u = true);
    void put(const std::string &s);
    std::string line(int r) const;   // 1-based, trailing blanks dropped
};
