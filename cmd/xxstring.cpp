// Backslash evaluation: copies text with the notations of the command
// language replaced by their values.
#include "cmd/xxstring.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmd/macros.h"

static int depth;        // evaluations in progress
static int toodeep;      // the depth limit was hit: every evaluation fails until the outermost ends
static int peertext;     // the text came from a peer: no functions, no environment

// One character into the output, keeping room for the NUL.
static int put(char **p, int *n, char c)
{
    if (*n <= 1)
        return -1;
    *(*p)++ = c;
    (*n)--;
    return 0;
}

static int putstr(char **p, int *n, const char *s)
{
    for (; s && *s; s++)
        if (put(p, n, *s) < 0)
            return -1;
    return 0;
}

// A value evaluated again, from a copy: a function inside it may redefine
// or delete the variable it came from while it is read.
static int evalvalue(const char *v, char **p, int *n)
{
    char *copy = strdup(v);
    if (!copy)
        return -1;
    int r = xxstring(copy, p, n);
    std::free(copy);
    return r;
}

// A name runs to the stop character or the end; at most VNAML characters
// of it are kept (name holds VNAML + 1). Where it stops.
static const char *cutname(const char *s, char stop, char *name)
{
    int k = 0;
    for (; *s && *s != stop; s++)
        if (k < VNAML)
            name[k++] = *s;
    name[k] = '\0';
    return s;
}

// The name of \$( \m( \v( runs to the next ")"; evaluated into name. The
// position after it, or null on failure.
static const char *parenname(const char *s, char *name)
{
    char raw[VNAML + 1];
    s = cutname(s, ')', raw);
    if (*s == ')')
        s++;
    char *o = name;
    int room = VNAML + 1;
    if (xxstring(raw, &o, &room) < 0)
        return nullptr;
    return s;
}

// \$(name) \m(name) \v(name): the value, copied as it is.
static int namedvalue(int kind, const char **sp, char **p, int *n)
{
    char name[VNAML + 1];
    const char *s = parenname(*sp + 3, name);
    if (!s)
        return -1;
    *sp = s;
    const char *v = nullptr;
    if (kind == '$') {
        v = peertext ? nullptr : std::getenv(name);
    } else if (kind == 'm') {
        int x = macrotable ? mlook(macrotable, name, nmacros) : -1;
        if (x >= 0)
            v = macrotable[x].def;
    } else {
        v = builtinvar(name);
    }
    return putstr(p, n, v);
}

// \fname(args): the arguments split at the commas that stand at
// parenthesis depth 1; the call ends at its matching ")".
static int function(const char **sp, char **p, int *n)
{
    char name[VNAML + 1];
    const char *s = cutname(*sp + 1, '(', name);
    if (*s != '(')
        return -1;
    s++;
    char *abuf = (char *)std::malloc(std::strlen(s) + 1);
    if (!abuf)
        return -1;
    char *args[FNARGS + 1];
    int nargs = 1, d = 1, r = 0;
    char *o = abuf;
    args[0] = abuf;
    for (; *s; s++) {
        if (*s == '(') {
            d++;
        } else if (*s == ')') {
            if (--d == 0)
                break;
        } else if (*s == ',' && d == 1) {
            *o++ = '\0';
            if (nargs >= FNARGS) {
                r = -1;
                break;
            }
            args[nargs++] = o;
            continue;
        }
        *o++ = *s;
    }
    if (r == 0 && !*s)
        r = -1;
    if (r == 0) {
        *o = '\0';
        *sp = s + 1;
        if (nargs == 1 && !*args[0])
            nargs = 0;
        if (!peertext)
            r = putstr(p, n, fneval(name, args, nargs));
    }
    std::free(abuf);
    return r;
}

// \&a[subscript]: a failed reference fails the evaluation; an element
// that is not there gives nothing.
static int element(const char **sp, char **p, int *n)
{
    const char *s = *sp;
    int letter, index;
    if (arrayref(s, &letter, &index) < 0)
        return -1;
    const char *b = std::strchr(s, '[');
    int d = 0;
    for (; *b; b++) {
        if (*b == '[')
            d++;
        else if (*b == ']' && --d == 0)
            break;
    }
    *sp = *b ? b + 1 : b;
    if (chkarray(letter, index) < 0)
        return 0;
    const char *v = arrayptr[letter - '`'][index];
    return v ? evalvalue(v, p, n) : 0;
}

static int scan(const char *s, char **p, int *n)
{
    while (*s) {
        if (*s != '\\') {
            if (put(p, n, *s++) < 0)
                return -1;
            continue;
        }
        int c = (unsigned char)s[1];
        if (c == '\0')
            return put(p, n, '\\');
        switch (c) {
        case '%': {
            if (!s[2])
                return 0;
            char var[3] = {'%', s[2], '\0'};
            s += 3;
            const char *v = varlookup(var);
            if (v && evalvalue(v, p, n) < 0)
                return -1;
            continue;
        }
        case '&':
            if (element(&s, p, n) < 0)
                return -1;
            continue;
        case '$':
        case 'm':
        case 'M':
        case 'v':
        case 'V':
            if (s[2] != '(') {
                if (put(p, n, '\\') < 0)
                    return -1;
                s++;
                continue;
            }
            if (namedvalue(c == '$' ? '$' : c | 0x20, &s, p, n) < 0)
                return -1;
            continue;
        case 'f':
        case 'F':
            s++;
            if (function(&s, p, n) < 0)
                return -1;
            continue;
        }
        const char *q = s;
        int b = xxesc(&q);
        if (b >= 0) {
            s = q;
            if (put(p, n, (char)b) < 0)
                return -1;
            continue;
        }
        // Any other character stands for itself; so does the letter or brace
        // of a backslash number that has no valid digits.
        if (put(p, n, (char)c) < 0)
            return -1;
        s += 2;
    }
    return 0;
}

int xxstring(const char *src, char **dest, int *space)
{
    if (!src || !dest || !*dest || !space || *space < 1)
        return -1;
    if (toodeep || depth >= XXDEPLIM) {
        if (!toodeep)
            std::printf("?definition is circular or too deep\n");
        toodeep = 1;
        **dest = '\0';
        return -1;
    }
    int saved = depth;
    char *start = *dest;
    int room = *space;
    depth++;
    int r = scan(src, dest, space);
    **dest = '\0';
    depth = saved;
    if (depth == 0 && toodeep) {
        // A circular definition leaves nothing of what it was part of.
        toodeep = 0;
        *dest = start;
        *space = room;
        *start = '\0';
    }
    return r;
}

int xxstrpeer(const char *src, char **dest, int *space)
{
    int saved = peertext;
    peertext = 1;
    int r = xxstring(src, dest, space);
    peertext = saved;
    return r;
}

void xxstrreset()
{
    depth = 0;
    toodeep = 0;
    peertext = 0;
}
