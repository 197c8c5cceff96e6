#pragma once
// The attribute, transfer-file and display tests share this: a scratch
// directory as the current directory, every setting they read back at its
// initial value, the transaction log written to a file of the scratch
// directory, and a real pty pair as the line.
#include <gtest/gtest.h>
#include <string>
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

void putfile(const std::string &path, const std::string &data);
std::string getfile(const std::string &path);     // "<none>" when it does not exist
bool exists(const std::string &path);
