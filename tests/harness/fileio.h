#pragma once
// Whole-file helpers for tests and benchmarks that compare what arrived.
//
//   writefile(path, data)   write data as the file's whole content; false on any error
//   readfile(path, &ok)     the file's whole content; ok says whether it could be opened
//   exists(path)            something (a file, a directory, a link) has that name
//   splitlines(text)        the lines of text without their LF (a last line without one too)
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

inline bool writefile(const std::string &path, const std::string &data)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
    return fclose(f) == 0 && ok;
}

inline std::string readfile(const std::string &path, bool *ok = nullptr)
{
    std::string s;
    FILE *f = fopen(path.c_str(), "rb");
    if (ok)
        *ok = f != nullptr;
    if (!f)
        return s;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    fclose(f);
    return s;
}

inline bool exists(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

inline std::vector<std::string> splitlines(const std::string &text)
{
    std::vector<std::string> v;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos)
            nl = text.size();
        v.push_back(text.substr(pos, nl - pos));
        pos = nl + 1;
    }
    return v;
}
