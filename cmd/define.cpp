// DEFINE, ASSIGN and their quiet twins, INCREMENT and DECREMENT: what is
// stored under which name. The storage itself is the macro table's.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmd/cmdini.h"
#include "cmd/commands.h"
#include "cmd/dispatch.h"
#include "cmd/macros.h"
#include "cmd/parser.h"
#include "cmd/settings.h"
#include "cmd/vars.h"
#include "cmd/xxstring.h"

#define VARNAMLEN 20      // a variable name as INCREMENT keeps it
#define ARGVARRAY '`'     // \&@[], the command line's words: read-only

// The closing bracket that matches the first "[" of s; null when none.
static const char *closebracket(const char *s)
{
    const char *b = std::strchr(s, '[');
    // The depth skips brackets of a nested subscript: in "&a[&b[1]]" the first "]" only brings d
    // from 2 to 1, the second brings it to 0.
    int d = 0;
    for (; b && *b; b++) {
        if (*b == '[')
            d++;
        else if (*b == ']' && --d == 0)
            return b;
    }
    return nullptr;
}

// Returns 1 for a variable such as \%a, 2 for an array element such as \&x[3], or CM_REPORTED. The
// leading backslash is optional. subscript is set only with 2, and a failure leaves both outputs
// untouched.
int parsevarname(const char *name, int *letter, int *subscript)
{
    const char *s = *name == '\\' ? name + 1 : name;
    if (*s != '%' && *s != '&') {
        std::printf("?Not a variable name - %s\n", name);
        return CM_REPORTED;
    }
    if (!s[1]) {
        std::printf("?Incomplete variable name - %s\n", name);
        return CM_REPORTED;
    }
    if (*s == '%') {
        if (s[2]) {
            std::printf("?Only one character after '%%' in variable name, please\n");
            return CM_REPORTED;
        }
        *letter = (unsigned char)s[1];
        return 1;
    }
    if (s[2] != '[') {
        std::printf("?Array subscript expected - %s\n", name);
        return CM_REPORTED;
    }
    int c, n;
    if (arrayref(s, &c, &n) < 0)
        return CM_REPORTED;
    const char *b = closebracket(s);
    // Text after the matching bracket is refused, so "\&x[3]y" does not pass for element 3.
    if (!b || b[1]) {
        std::printf("?Invalid array reference - %s\n", name);
        return CM_REPORTED;
    }
    if (chkarray(c, n) < 0) {
        std::printf("?Array not declared or subscript out of range\n");
        return CM_REPORTED;
    }
    *letter = c;
    *subscript = n;
    return 2;
}

int varnumval(const char *name, long *value)
{
    char buf[VARNAMLEN + 1];
    char *p = buf;
    int room = sizeof buf;
    // Evaluating the name yields the variable's contents. chknum has to come before strtol, which
    // would turn text that is no number into 0.
    if (xxstring(name, &p, &room) < 0 || !chknum(buf))
        return -1;
    *value = std::strtol(buf, nullptr, 10);
    return 0;
}

// Adds amount when up is nonzero, else subtracts it, and stores the sum back as decimal text.
// *result is already set when addmac fails, so use it only after a return of 0.
int varincdec(const char *name, long amount, int up, long *result)
{
    long v;
    if (varnumval(name, &v) < 0)
        return -1;
    // Wraps around rather than overflowing.
    unsigned long r = up ? (unsigned long)v + (unsigned long)amount : (unsigned long)v - (unsigned long)amount;
    *result = (long)r;
    char text[24], nm[VARNAMLEN + 2];
    std::snprintf(text, sizeof text, "%ld", *result);
    std::snprintf(nm, sizeof nm, "%s", name);
    return addmac(nm, text) < 0 ? -1 : 0;
}

// DEFINE and _define store the definition as written, ASSIGN and _assign
// its value; the quiet twins serve the built-in control macros, so they
// evaluate the name and leave success as it was.
int dodef(int cx)
{
    int quiet = cx == XXDFX || cx == XXASX;
    int assign = cx == XXASS || cx == XXASX;
    char *s;
    // DEFINE and ASSIGN take the name as written; evaluated, \%a would give way to its contents
    // before it could serve as a name.
    int x = needfield("Macro or variable name", "?Variable name required\n", &s, quiet ? xxstring : nullptr);
    if (x < 0)
        return x;
    // s is set again when the definition is read, so the name is copied first.
    char name[ATMBL];
    std::snprintf(name, sizeof name, "%s", s);

    const char *n = *name == '\\' ? name + 1 : name;
    // kind is 0 for a macro, 1 for a variable and 2 for an array element; it decides below how
    // braces are treated.
    int kind = 0;
    const char *help = "Definition of macro";
    if (*n == '%' || *n == '&') {
        int letter, sub;
        if ((kind = parsevarname(name, &letter, &sub)) < 0)
            return kind;
        if (kind == 2 && letter == ARGVARRAY) {
            std::printf("?Argument vector array is read-only\n");
            return CM_REPORTED;
        }
        help = kind == 1 ? "Definition of variable" : "Definition of array element";
    }
    // Read unevaluated for all four commands; ASSIGN and _assign evaluate their copy further down.
    if ((x = cmtxt(help, "", &s, nullptr)) < 0)
        return x;
    char def[LINBUFSIZ];
    std::snprintf(def, sizeof def, "%s", s);
    if (kind == 1) {
        stripbraces(def);
    } else if (kind == 0 && def[0] == '{') {
        // One outer pair goes: "{a, b}" is cut to "{a, b", then moving len = 5 bytes down leaves
        // "a, b" with its NUL. An array element's braces stay.
        size_t len = std::strlen(def);
        if (len > 1 && def[len - 1] == '}')
            def[--len] = '\0';
        std::memmove(def, def + 1, len);
    }
    // An empty definition deletes the name. The test looks at the text before evaluation, so an
    // ASSIGN whose text only evaluates to nothing still goes on to addmac.
    if (!*def) {
        delmac(name);
        success = 1;
        return 0;
    }

    const char *what = assign ? "ASSIGN" : "DEFINE";
    const char *val = def;
    char value[LINBUFSIZ];
    if (assign) {
        char *p = value;
        int room = sizeof value;
        // The line has been read by now, so failures from here on return 0, handled, and show only
        // in success.
        if (xxstring(def, &p, &room) < 0) {
            std::printf("?%s failed\n", what);
            success = 0;
            return 0;
        }
        val = value;
    }
    if (addmac(name, val) < 0) {
        std::printf("?%s failed\n", what);
        success = 0;
        return 0;
    }
    if (!quiet)
        success = 1;
    return 0;
}

int doincr(int cx)
{
    char *s;
    int x = needfield("Variable name", "?Variable name required\n", &s, nullptr);
    if (x < 0)
        return x;
    char name[VARNAMLEN + 1];
    // The backslash is added when left out, since varnumval evaluates this name to reach the
    // contents: "%a" becomes "\%a".
    std::snprintf(name, sizeof name, "%s%s", *s == '\\' ? "" : "\\", s);
    int letter, sub;
    int kind = parsevarname(name, &letter, &sub);
    if (kind < 0)
        return kind;
    int by;
    if ((x = cmnum("by amount", "1", 10, &by, xxstring)) < 0)
        return x;
    // Nothing is changed before the line is confirmed, so a reparse cannot apply the step twice.
    if ((x = cmcfm()) < 0)
        return x;
    if (kind == 2 && letter == ARGVARRAY) {
        std::printf("?Argument vector array is read-only\n");
        return CM_REPORTED;
    }
    long v;
    // One handler serves both commands: XXINC counts up, XXDEC down, by 1 unless an amount was
    // given.
    if (varincdec(name, by, cx == XXINC, &v) < 0) {
        std::printf("?Variable %s not defined or not numeric\n", name);
        success = 0;
        return 0;
    }
    success = 1;
    return 0;
}
