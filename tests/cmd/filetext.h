#pragma once
// The dispatcher tests' names for the kit's whole-file helpers.
#include <gtest/gtest.h>

#include <string>

#include "harness/fileio.h"

inline std::string slurp(const std::string &path) { return readfile(path); }
inline void spit(const std::string &path, const std::string &text)
{
    if (!writefile(path, text))
        ADD_FAILURE() << "could not write " << path;
}
