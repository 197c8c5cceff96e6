#pragma once
// A fresh scratch directory as the current directory, the file settings at
// their initial values, and every file number closed again afterwards.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "harness/fileio.h"
#include "harness/pty.h"

struct FileLayer : ::testing::Test {
    // Values above a block need a file system that takes them (tmpfs does).
    virtual bool bigattrs() const { return false; }
    std::string dir;
    std::string oldcwd;
    void SetUp() override;
    void TearDown() override;
    std::string path(const std::string &name) const { return dir + "/" + name; }
};

std::string xattr(const std::string &path, const std::string &name);   // "" when absent
void setxattr_raw(const std::string &path, const std::string &name, const std::string &value);
std::vector<std::string> xattrnames(const std::string &path);
::testing::AssertionResult samebytes(const std::string &got, const std::string &want);
std::string drainfile2();        // every byte of file 2 through its inline read
int feedfile3(const std::string &data);   // the bytes into file 3 as the protocol writes them
