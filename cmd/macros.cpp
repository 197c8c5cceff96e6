// Macro table, variables and arrays.
#include "cmd/macros.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "cmd/cmdstack.h"
#include "cmd/dispatch.h"
#include "cmd/log.h"
#include "cmd/parser.h"
#include "cmd/xxstring.h"

// Stores and finds the named texts of the command language: macros in one sorted table, variables
// and macro arguments in fixed slots, array elements in allocated tables. addmac, delmac and
// varlookup pick the store by the first character after an optional backslash, and arrayref parses
// array names for all three. Stored texts are heap copies owned here. Macros added while
// apcguard() is on are marked, and the next table lookup after it goes off removes them. allocmtab
// must run before macros can be added.
macentry *macrotable = nullptr;
// Entries in use. macrotable[nmacros] is an empty terminator, and an index stays valid only until
// the next addition, removal or purge moves the entries.
int nmacros = 0;

char *gvars[GVARS];
char *m_arg[MACLEVEL][NARGS];
int macroargc[MACLEVEL];
// A declared array of dimension n has n + 1 elements, 0 to n; a null pointer marks an undeclared
// one.
char **arrayptr[NARRAYS];
int arraydim[NARRAYS];

// Macros stored while a host-sent command ran under the guard; they are
// dropped as soon as the guard is off, so none of them can run later with
// the user's rights.
static unsigned char mactaint[MAC_MAX + 1];
static int ntainted = 0;

static char *dupstr(const char *s)
{
    size_t n = strlen(s) + 1;
    char *p = (char *)malloc(n);
    if (p)
        memcpy(p, s, n);
    return p;
}

// Lower-cases in place, writing only the characters that change (callers
// may pass names that are already lower case from read-only storage).
static void lowername(char *s)
{
    for (; *s; s++) {
        int c = tolower((unsigned char)*s);
        if (c != (unsigned char)*s)
            *s = (char)c;
    }
}

// Slot of \%c: a digit is the macro level's argument while a macro runs.
static char **varslot(int c)
{
    // Outside a macro, when maclvl is negative, digits fall through to the global slots: '0' is
    // slot 48 - 33 = 15. Letters ignore case, so A and a both give 97 - 33 = 64.
    if (c >= '0' && c <= '9' && maclvl >= 0 && maclvl < MACLEVEL)
        return &m_arg[maclvl][c - '0'];
    if (c < '!' || c > '~')
        return nullptr;
    if (c >= 'A' && c <= 'Z')
        c += 'a' - 'A';
    return &gvars[c - '!'];
}

// '@' shares slot 0 with '`', and 'a' to 'z' are 1 to 26. Capitals give -1, so callers pass the
// letter as arrayref returns it.
static int arrayindex(int letter)
{
    if (letter == '@')
        letter = '`';
    if (letter < '`' || letter > 'z')
        return -1;
    return letter - '`';
}

static int exactindex(const char *name)
{
    for (int i = 0; i < nmacros; i++)
        if (strcmp(macrotable[i].name, name) == 0)
            return i;
    return -1;
}

static void removeentry(int x)
{
    free(macrotable[x].name);
    free(macrotable[x].def);
    if (mactaint[x])
        ntainted--;
    for (int i = x; i < nmacros - 1; i++) {
        macrotable[i] = macrotable[i + 1];
        mactaint[i] = mactaint[i + 1];
    }
    nmacros--;
    // The last slot still holds pointers that were moved down or freed; clearing it prevents a
    // second free and restores the terminator.
    macrotable[nmacros] = {nullptr, nullptr, 0};
    mactaint[nmacros] = 0;
}

// The temporary macros of FOR, WHILE and XIF: "_if", "_for" or "_whi"
// and the command level, in any case.
static int controlname(const char *name)
{
    static const char *const prefixes[] = {"_if", "_for", "_whi"};
    for (const char *p : prefixes) {
        size_t n = strlen(p);
        // A number must follow the prefix: _if3 matches, _if and _ifx do not.
        if (strncasecmp(name, p, n) == 0 && name[n] && isdigits((char *)name + n))
            return 1;
    }
    return 0;
}

// Under the guard a host command may make new macros and reuse the names
// the control macros and the APC wrapper need, but may not replace what the
// user defined, nor leave anything that runs at exit.
static int guardrefuses(const char *name)
{
    if (strncmp(name, "on_exit", 7) == 0)
        return 1;
    int x = exactindex(name);
    // A name not yet in the table, or one stored under the guard, may be set freely.
    if (x < 0 || mactaint[x])
        return 0;
    if (strcmp(name, "apc_commands") == 0 || strcmp(name, "break") == 0
        || strcmp(name, "continue") == 0 || controlname(name))
        return 0;
    return 1;
}

int macrunsitself(const char *name)
{
    static const char *const own[] = {"_forx", "_xif", "_while", "break", "continue",
                                      "apc_commands", "cl_commands"};
    if (strncasecmp(name, "on_exit", 7) == 0)
        return 1;
    for (const char *o : own)
        if (strcasecmp(name, o) == 0)
            return 1;
    return controlname(name);
}

void macpurge()
{
    if (ntainted == 0 || apcguard())
        return;
    // Runs downward because removeentry moves later entries into the gap; counting up would skip
    // the one after each removal.
    for (int i = nmacros - 1; i >= 0; i--)
        if (mactaint[i])
            removeentry(i);
    ntainted = 0;
}

// Writes to name: a macro name is lower-cased in the caller's storage. A null or empty def leaves
// a variable or element without text, but still creates a macro entry, with a null def.
int addmac(char *name, const char *def)
{
    if (!name || !*name)
        return -1;
    size_t deflen = def ? strlen(def) : 0;
    if (debuglogon) {
        // A value may be a password a user typed: its length only.
        debug(F110, "addmac nam", name, 0);
        debug(F101, "addmac def length", "", (int64_t)deflen);
    }
    if (*name == '\\')
        name++;

    if (*name == '%') {
        if (!name[1])
            return -1;
        char **slot = varslot((unsigned char)name[1]);
        if (!slot)
            return -1;
        // The old text goes before def is copied, so def must not point to it; if the copy fails,
        // the variable stays empty.
        free(*slot);
        *slot = nullptr;
        if (deflen) {
            if (!(*slot = dupstr(def))) {
                printf("?addmac malloc error 2\n");
                return -1;
            }
        }
        return 0;
    }

    if (*name == '&') {
        int letter, index;
        if (arrayref(name, &letter, &index) < 0)
            return -1;
        if (chkarray(letter, index) < 0)
            return -2;
        char **slot = &arrayptr[arrayindex(letter)][index];
        free(*slot);
        *slot = nullptr;
        if (deflen) {
            if (!(*slot = dupstr(def))) {
                printf("addmac macro error 7: %s\n", name);
                return -4;
            }
        }
        return 0;
    }

    if (!macrotable)
        return -1;
    lowername(name);
    // Has to be 0 or 1: it is stored as the mark and added to ntainted, from which removeentry
    // takes one per marked entry.
    int guarded = apcguard();
    if (guarded && guardrefuses(name)) {
        debug(F110, "addmac refused under APC", name, 0);
        return -1;
    }
    // Copy first: a failed copy must leave the table as it was.
    char *nm = dupstr(name);
    if (!nm) {
        printf("?addmac malloc error 3: %s\n", name);
        return -1;
    }
    char *df = nullptr;
    if (deflen && !(df = dupstr(def))) {
        free(nm);
        printf("?addmac malloc error 5: %s\n", name);
        return -1;
    }
    // Removing the old entry first frees its slot, so with 256 macros stored a known name can
    // still be redefined and only a new one overflows. def may be the old definition's own text,
    // since it is copied by now.
    int old = exactindex(name);
    if (old >= 0)
        removeentry(old);
    if (nmacros >= MAC_MAX) {
        debug(F100, "addmac table overflow", "", 0);
        free(nm);
        free(df);
        return -1;
    }
    // Keeps the table in strcmp order, which mlook needs: with ab, ac and b stored, aca gets index
    // 2 and b moves to 3.
    int pos = 0;
    while (pos < nmacros && strcmp(macrotable[pos].name, name) < 0)
        pos++;
    for (int i = nmacros; i > pos; i--) {
        macrotable[i] = macrotable[i - 1];
        mactaint[i] = mactaint[i - 1];
    }
    macrotable[pos] = {nm, df, 0};
    mactaint[pos] = (unsigned char)guarded;
    ntainted += guarded;
    nmacros++;
    macrotable[nmacros] = {nullptr, nullptr, 0};
    return pos;
}

int addmmac(char *name, const char **pieces)
{
    size_t sum = 0;
    int n = 0;
    // An empty piece ends the list just as a null does, so nothing after it is stored. The pieces
    // "ab", "cde" and "" give a sum of 5 and a buffer of 6 bytes.
    for (; pieces[n] && *pieces[n]; n++) {
        debug(F111, "addmmac line", pieces[n], n);
        sum += strlen(pieces[n]);
    }
    debug(F101, "addmmac lines", "", n);
    debug(F100, "addmmac loop exit", "", 0);
    debug(F101, "addmmac length", "", (int64_t)sum);
    char *buf = (char *)malloc(sum + 1);
    if (!buf) {
        printf("?addmmac malloc error: %s\n", name);
        return -1;
    }
    char *p = buf;
    for (int i = 0; i < n; i++) {
        size_t len = strlen(pieces[i]);
        memcpy(p, pieces[i], len);
        p += len;
    }
    *p = '\0';
    debug(F110, "addmmac constructed string", buf, 0);
    if (strlen(buf) != sum) {
        printf("\n!addmmac internal error!\n");
        free(buf);
        return -1;
    }
    int r = addmac(name, buf);
    // addmac has made its own copy, so the buffer is released whatever it returned.
    free(buf);
    return r;
}

int delmac(char *name)
{
    if (!name)
        return 0;
    if (*name == '\\')
        name++;

    if (*name == '%') {
        // For variables the result is 0 even when the name is malformed or had no value; only
        // elements and macros report failure.
        if (!name[1])
            return 0;
        char **slot = varslot((unsigned char)name[1]);
        if (!slot)
            return 0;
        free(*slot);
        *slot = nullptr;
        return 0;
    }

    if (*name == '&') {
        int letter, index;
        if (arrayref(name, &letter, &index) < 0)
            return -1;
        int x = arrayindex(letter);
        if (x < 0 || !arrayptr[x])
            return -2;
        if (index > arraydim[x])
            return -3;
        free(arrayptr[x][index]);
        arrayptr[x][index] = nullptr;
        return 0;
    }

    // By exact name only: an abbreviation must never delete another macro.
    if (!macrotable || !*name)
        return -1;
    lowername(name);
    int x = exactindex(name);
    if (x < 0)
        return -1;
    removeentry(x);
    return 0;
}

// What mlook and mlookexact share: the name in lower case, and the macro
// table itself looked at only as far as it is filled (guarded leftovers
// gone first); -3 when there is nothing to look for.
static int lookprep(macentry *table, char *name, int *n)
{
    lowername(name);
    if (table == macrotable) {
        macpurge();
        // The caller's count may date from before the purge, as in mxlook: with 12 passed and 2
        // dropped it becomes 10, which keeps the search off the null names behind the last entry.
        if (*n > nmacros)
            *n = nmacros;
    }
    return !*name || *n < 1 ? -3 : 0;
}

int mlook(macentry *table, char *name, int n)
{
    if (lookprep(table, name, &n) < 0)
        return -3;
    size_t len = strlen(name);
    // Relies on the sorted order: an exact name comes before longer ones that start with it, and
    // entries sharing a prefix are adjacent, so one neighbour settles whether an abbreviation is
    // ambiguous. With go, gosub and input stored, go gives 0, g gives -2 and gos gives 1.
    for (int i = 0; i < n - 1; i++) {
        if (strcmp(table[i].name, name) == 0)
            return i;
        if (strncmp(table[i].name, name, len) == 0)
            return strncmp(table[i + 1].name, name, len) == 0 ? -2 : i;
    }
    return strncmp(table[n - 1].name, name, len) == 0 ? n - 1 : -1;
}

int mlookexact(macentry *table, char *name, int n)
{
    if (lookprep(table, name, &n) < 0)
        return -3;
    for (int i = 0; i < n; i++)
        if (strcmp(table[i].name, name) == 0)
            return i;
    return -1;
}

int mxlook(char *name)
{
    return mlookexact(macrotable, name, nmacros);
}

// Returns the stored text itself, not a copy; a later change to that name may free it. A macro
// with an empty definition gives null, the same as a missing one.
const char *varlookup(const char *name)
{
    if (!name)
        return nullptr;
    if (*name == '\\')
        name++;
    if (*name == '%') {
        char **slot = name[1] ? varslot((unsigned char)name[1]) : nullptr;
        return slot ? *slot : nullptr;
    }
    if (*name == '&') {
        int letter, index;
        if (arrayref(name, &letter, &index) < 0 || chkarray(letter, index) < 0)
            return nullptr;
        return arrayptr[arrayindex(letter)][index];
    }
    // Works on a copy because the lookup lower-cases its argument in place and name is const.
    char buf[256];
    snprintf(buf, sizeof buf, "%s", name);
    int x = mxlook(buf);
    return x >= 0 ? macrotable[x].def : nullptr;
}

int arrayref(const char *text, int *letter, int *index)
{
    const char *rb = strchr(text, ']');
    size_t upto = rb ? (size_t)(rb - text) : strlen(text);
    if (upto > ARRAYREFLEN) {
        printf("?Array reference too long - %s\n", text);
        return CM_REPORTED;
    }
    char ref[ARRAYREFLEN + 2];
    snprintf(ref, sizeof ref, "%.*s", ARRAYREFLEN + 1, text);
    const char *p = ref;
    if (p[0] == '\\' && p[1] == '&')
        p++;
    if (*p != '&') {
        printf("?Not an array - %s\n", ref);
        return CM_REPORTED;
    }
    int c = (unsigned char)p[1];
    // Adding 32 turns '@' into '`' and a capital into its small letter.
    if (c >= '@' && c <= 'Z')
        c += 32;
    if (c < '`' || c > 'z' || p[2] != '[') {
        printf("?Invalid format for array name - %s\n", ref);
        return CM_REPORTED;
    }
    // The subscript runs to the matching bracket.
    const char *s = p + 3;
    int depth = 1;
    const char *e = s;
    // For \&a[\&b[3]] the depth rises to 2 at the inner bracket, falls back to 1 and reaches 0 at
    // the last one, leaving \&b[3] as the subscript to expand.
    for (; *e; e++) {
        if (*e == '[')
            depth++;
        else if (*e == ']' && --depth == 0)
            break;
    }
    if (!*e) {
        printf("?No closing bracket on array dimension - %s\n", ref);
        return CM_REPORTED;
    }
    char sub[ARRAYREFLEN + 1];
    snprintf(sub, sizeof sub, "%.*s", (int)(e - s), s);
    char val[ARRAYREFLEN];
    char *vp = val;
    int room = ARRAYREFLEN - 1;
    val[0] = '\0';
    xxstring(sub, &vp, &room);
    if (!chknum(val)) {
        printf("?Array dimension or subscript must be numeric - %s\n", val);
        return CM_REPORTED;
    }
    long n = strtol(val, nullptr, 10);
    if (n < 0) {
        printf("%s?Array dimension or subscript must be positive or zero - %s\n",
               cmflgs == GW_EOL ? "" : "\n", val);
        return CM_REPORTED;
    }
    *letter = c;
    // Beyond any dimension, and never wrapped into a small index.
    *index = n > INT_MAX ? INT_MAX : (int)n;
    return 0;
}

// Old elements are freed first, so redeclaring empties the array, and they are gone even if the
// new allocation fails. A bad letter or negative n is refused before anything is freed.
int arraydcl(int letter, int n)
{
    if (letter >= '@' && letter <= '_')
        letter += 32;
    if (letter < '`' || letter > 'z' || n < 0)
        return -1;
    int x = letter - '`';
    if (arrayptr[x]) {
        for (int i = 0; i <= arraydim[x]; i++)
            free(arrayptr[x][i]);
        free(arrayptr[x]);
        arrayptr[x] = nullptr;
        arraydim[x] = 0;
    }
    if (n == 0)
        return 0;
    char **tab = (char **)calloc((size_t)n + 1, sizeof(char *));
    if (!tab)
        return -1;
    arrayptr[x] = tab;
    arraydim[x] = n;
    return 0;
}

int chkarray(int letter, int index)
{
    int x = arrayindex(letter);
    if (x < 0)
        return -2;
    if (!arrayptr[x])
        return -1;
    if (index < 0 || index > arraydim[x])
        return -2;
    // At least 1, since arraydcl keeps no table for dimension 0; callers can take any negative
    // result as failure.
    return arraydim[x];
}

// Works on the first call too, since the static slots start as null. The macro table is left
// alone.
void initvars()
{
    for (char *&v : gvars) {
        free(v);
        v = nullptr;
    }
    for (auto &level : m_arg)
        for (char *&a : level) {
            free(a);
            a = nullptr;
        }
    for (int &c : macroargc)
        c = 0;
    for (int i = 0; i < NARRAYS; i++)
        arraydcl('`' + i, 0);
}

int allocmtab()
{
    // One entry more than MAC_MAX leaves room for the terminator when the table is full.
    macentry *t = (macentry *)calloc(MAC_MAX + 1, sizeof(macentry));
    if (!t)
        return -1;
    macrotable = t;
    nmacros = 0;
    return 0;
}

static char **argslot(int level, int i)
{
    // A negative level means the global digits, slots 15 to 24.
    if (level < 0)
        return &gvars['0' + i - '!'];
    return level < MACLEVEL ? &m_arg[level][i] : nullptr;
}

// Each level gets its own copies, so either can be cleared separately. A null source clears the
// target, and a level of MACLEVEL or more copies nothing. macroargc is not carried over.
void copyargs(int from, int to)
{
    if (from == to)
        return;
    for (int i = 0; i < NARGS; i++) {
        char **src = argslot(from, i), **dst = argslot(to, i);
        if (!src || !dst)
            return;
        char *copy = *src ? dupstr(*src) : nullptr;
        free(*dst);
        *dst = copy;
    }
}
