// Keyword lookup over kwentry tables, and the small text helpers that the
// command language shares.
#include <cctype>
#include <cstring>
#include "cmd/parser.h"

static int lower(int c)
{
    return std::tolower(static_cast<unsigned char>(c));
}

int strlower(char *s)
{
    int n = 0;
    if (!s)
        return 0;
    for (; s[n]; n++)
        s[n] = static_cast<char>(lower(s[n]));
    return n;
}

int isdigits(const char *s)
{
    if (!s)
        return 1;
    for (; *s; s++)
        if (!std::isdigit(static_cast<unsigned char>(*s)))
            return 0;
    return 1;
}

int xxstrcmp(const char *a, const char *b, int n)
{
    if (!a)
        a = "";
    if (!b)
        b = "";
    for (int i = 0; i < n; i++) {
        int x = lower(a[i]), y = lower(b[i]);
        if (x < y)
            return -1;
        if (x > y)
            return 1;
        if (x == 0)
            return 0;
    }
    return 0;
}

// The table order is behaviour: a prefix is checked only against the entry
// right after its first match, so tables stay in their stored order.
int kwlookup(const kwentry *table, char *word, int n, int *x)
{
    int len = strlower(word);
    if (len == 0 || n < 1)
        return -3;
    size_t l = static_cast<size_t>(len);
    for (int i = 0; i < n - 1; i++) {
        if (std::strcmp(table[i].keyword, word) == 0) {
            if (x)
                *x = i;
            return table[i].value;
        }
        if (std::strncmp(table[i].keyword, word, l) == 0) {
            if (std::strncmp(table[i + 1].keyword, word, l) == 0)
                return -2;
            if (x)
                *x = i;
            return table[i].value;
        }
    }
    if (std::strncmp(table[n - 1].keyword, word, l) == 0) {
        if (x)
            *x = n - 1;
        return table[n - 1].value;
    }
    return -1;
}

int kwexact(const kwentry *table, const char *word, int n)
{
    if (!word || !*word || n < 1)
        return -3;
    size_t l = std::strlen(word);
    for (int i = 0; i < n; i++)
        if (std::strlen(table[i].keyword) == l && xxstrcmp(table[i].keyword, word, static_cast<int>(l)) == 0)
            return table[i].value;
    return -1;
}
