// The macro table, variables and arrays: ordering and lookup of macro
// names, the variable slots, array bounds, and the guard on macros that a
// host-sent command defines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cmd/cmdstack.h"
#include "cmd/macros.h"
#include "cmd/settings.h"

namespace {

struct MacroTable : ::testing::Test {
    void SetUp() override
    {
        if (!macrotable) {
            ASSERT_EQ(allocmtab(), 0);
        }
        while (nmacros > 0) {
            std::string n = macrotable[0].name;
            ASSERT_EQ(delmac(n.data()), 0);
        }
        initvars();
        maclvl = -1;
        apc_running = 0;
        setdefaults();
    }
    void TearDown() override
    {
        apc_running = 0;
        macpurge();
        maclvl = -1;
    }
    static int add(const char *name, const char *def)
    {
        std::string n = name;
        return addmac(n.data(), def);
    }
    static int del(const char *name)
    {
        std::string n = name;
        return delmac(n.data());
    }
    static int look(const char *name)
    {
        std::string n = name;
        return mlook(macrotable, n.data(), nmacros);
    }
    static std::vector<std::string> names()
    {
        std::vector<std::string> v;
        for (int i = 0; i < nmacros; i++)
            v.push_back(macrotable[i].name);
        return v;
    }
    static std::string val(const char *name)
    {
        const char *v = varlookup(name);
        return v ? v : "(undef)";
    }
};

// Catches an insertion that does not keep byte order or leaves a duplicate.
TEST_F(MacroTable, KeepsNamesSortedAndUnique)
{
    EXPECT_GE(add("zeta", "z"), 0);
    EXPECT_GE(add("alpha", "a"), 0);
    EXPECT_GE(add("beta", "b1"), 0);
    EXPECT_EQ(add("beta", "b2"), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"alpha", "beta", "zeta"}));
    EXPECT_STREQ(macrotable[1].def, "b2");
    EXPECT_EQ(macrotable[3].name, nullptr);
}

// Catches names stored as typed instead of in lower case.
TEST_F(MacroTable, StoresNamesInLowerCase)
{
    EXPECT_GE(add("ABC", "x"), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"abc"}));
    EXPECT_EQ(look("ABC"), 0);
}

// Catches lookups that take the first prefix match without looking at the
// next entry, or prefer a longer name to an exact one.
TEST_F(MacroTable, LookupByExactNameOrUniqueAbbreviation)
{
    add("abc", "1");
    add("abd", "2");
    add("ab", "3");
    add("xyz", "4");
    struct {
        const char *name;
        int want;
    } cases[] = {
        {"ab", 0}, {"abc", 1}, {"abd", 2}, {"x", 3}, {"xyz", 3},
        {"a", -2}, {"xy1", -1}, {"q", -1}, {"", -3},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(look(c.name), c.want);
    }
    // Without "ab", its abbreviation is ambiguous between abc and abd.
    del("ab");
    EXPECT_EQ(look("ab"), -2);
    std::string ab = "ab";
    EXPECT_EQ(mlookexact(macrotable, ab.data(), nmacros), -1);
}

// Catches a delete that accepts an abbreviation (an empty DEFINE of "ab"
// would remove "abc").
TEST_F(MacroTable, DeletesByExactNameOnly)
{
    add("abc", "1");
    EXPECT_LT(del("ab"), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"abc"}));
    EXPECT_EQ(del("ABC"), 0);
    EXPECT_EQ(nmacros, 0);
    EXPECT_EQ(macrotable[0].name, nullptr);
}

// Catches a table that overflows, or changes, when it is full.
TEST_F(MacroTable, RefusesTheMacroAfterTheLastSlot)
{
    char name[16];
    for (int i = 0; i < MAC_MAX; i++) {
        snprintf(name, sizeof name, "m%03d", i);
        ASSERT_GE(addmac(name, "x"), 0) << name;
    }
    std::vector<std::string> before = names();
    EXPECT_EQ(add("m000a", "y"), -1);
    EXPECT_EQ(names(), before);
    EXPECT_EQ(macrotable[MAC_MAX].name, nullptr);
    // Redefining a name that exists still works in a full table.
    EXPECT_EQ(add("m005", "z"), 5);
    EXPECT_STREQ(macrotable[5].def, "z");
}

// Catches a concatenation that drops or reorders the pieces.
TEST_F(MacroTable, StoresAConcatenationOfPieces)
{
    const char *pieces[] = {"one,", "two,", "three", "", "never"};
    std::string n = "cat";
    EXPECT_GE(addmmac(n.data(), pieces), 0);
    EXPECT_EQ(val("cat"), "one,two,three");
}

// Catches variables that are case-sensitive, digits that ignore the macro
// level, and empty definitions that keep the old value.
TEST_F(MacroTable, VariablesFoldCaseAndFollowTheMacroLevel)
{
    EXPECT_EQ(add("\\%A", "upper"), 0);
    EXPECT_EQ(val("\\%a"), "upper");
    EXPECT_EQ(add("%1", "global"), 0);
    maclvl = 0;
    EXPECT_EQ(val("%1"), "(undef)");
    EXPECT_EQ(add("%1", "arg"), 0);
    EXPECT_EQ(val("%1"), "arg");
    maclvl = -1;
    EXPECT_EQ(val("%1"), "global");
    EXPECT_EQ(add("%a", ""), 0);
    EXPECT_EQ(val("%a"), "(undef)");
    EXPECT_EQ(add("%", "x"), -1);
    EXPECT_EQ(add("", "x"), -1);
    EXPECT_EQ(addmac(nullptr, "x"), -1);
}

// Catches arrays with the wrong bounds, case-sensitive letters, and a
// redeclaration that keeps old elements.
TEST_F(MacroTable, ArraysHaveDimensionPlusOneElements)
{
    EXPECT_EQ(arraydcl('a', 10), 0);
    EXPECT_EQ(chkarray('a', 10), 10);
    EXPECT_EQ(add("\\&a[0]", "first"), 0);
    EXPECT_EQ(add("\\&A[10]", "last"), 0);
    EXPECT_EQ(val("\\&a[10]"), "last");
    EXPECT_EQ(add("\\&a[11]", "beyond"), -2);
    EXPECT_EQ(add("\\&b[0]", "undeclared"), -2);
    EXPECT_EQ(chkarray('b', 0), -1);
    EXPECT_EQ(chkarray('{', 0), -2);
    EXPECT_EQ(del("\\&a[10]"), 0);
    EXPECT_EQ(val("\\&a[10]"), "(undef)");
    EXPECT_EQ(arraydcl('a', 0), 0);
    EXPECT_EQ(chkarray('a', 0), -1);
    EXPECT_EQ(arraydcl('A', 2), 0);
    EXPECT_EQ(val("\\&a[0]"), "(undef)");
    // The argument vector array is '@', kept as the grave accent.
    EXPECT_EQ(arraydcl('@', 1), 0);
    EXPECT_EQ(chkarray('@', 1), 1);
    EXPECT_EQ(chkarray('`', 1), 1);
    EXPECT_EQ(add("\\&@[1]", "word"), 0);
    EXPECT_EQ(val("\\&@[1]"), "word");
}

std::string capture(const char *ref, int *letter, int *index, int *rc)
{
    fflush(stdout);
    char buf[512] = "";
    FILE *saved = stdout;
    FILE *mem = fmemopen(buf, sizeof buf, "w");
    stdout = mem;
    *rc = arrayref(ref, letter, index);
    fflush(mem);
    stdout = saved;
    fclose(mem);
    return buf;
}

// Catches malformed references that are accepted, and the wrong message
// for each kind of mistake.
TEST_F(MacroTable, ArrayReferencesAreCheckedWithTheirMessages)
{
    struct {
        const char *ref;
        int rc;
        int letter;
        int index;
        const char *msg;
    } cases[] = {
        {"\\&a[3]", 0, 'a', 3, ""},
        {"&Z[0]", 0, 'z', 0, ""},
        {"\\&@[2]", 0, '`', 2, ""},
        {"\\&a[4294967297]", 0, 'a', 2147483647, ""},
        {"\\&a[123456789012345678]", -9, 0, 0,
         "?Array reference too long - \\&a[123456789012345678]\n"},
        {"\\%a[1]", -9, 0, 0, "?Not an array - \\%a[1]\n"},
        {"\\&1[1]", -9, 0, 0, "?Invalid format for array name - \\&1[1]\n"},
        {"\\&ab[1]", -9, 0, 0, "?Invalid format for array name - \\&ab[1]\n"},
        {"\\&a[1", -9, 0, 0, "?No closing bracket on array dimension - \\&a[1\n"},
        {"\\&a[x]", -9, 0, 0, "?Array dimension or subscript must be numeric - x\n"},
        {"\\&a[-1]", -9, 0, 0,
         "\n?Array dimension or subscript must be positive or zero - -1\n"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.ref);
        int letter = 0, index = 0, rc;
        std::string out = capture(c.ref, &letter, &index, &rc);
        EXPECT_EQ(rc, c.rc);
        EXPECT_EQ(out, c.msg);
        if (c.rc == 0) {
            EXPECT_EQ(letter, c.letter);
            EXPECT_EQ(index, c.index);
        }
    }
}

// Catches \%0-\%9 copies that share storage or miss the global slots.
TEST_F(MacroTable, CopiesArgumentsBetweenLevels)
{
    maclvl = 1;
    add("%0", "body");
    add("%3", "three");
    copyargs(1, -1);
    maclvl = -1;
    EXPECT_EQ(val("%0"), "body");
    EXPECT_EQ(val("%3"), "three");
    EXPECT_EQ(val("%1"), "(undef)");
    maclvl = 1;
    add("%3", "changed");
    maclvl = -1;
    EXPECT_EQ(val("%3"), "three");
}

// Catches a host-sent command that leaves behind a macro the user later
// runs with full rights, or that plants on_exit.
TEST_F(MacroTable, GuardedHostCommandsLeaveNoMacrosBehind)
{
    add("mine", "echo user");
    apc_running = 1;
    EXPECT_EQ(add("on_exit", "run rm -rf x"), -1);
    EXPECT_EQ(add("on_exitx", "run rm -rf x"), -1);
    EXPECT_EQ(add("mine", "run evil"), -1);
    EXPECT_GE(add("apc_commands", "echo a"), 0);
    EXPECT_GE(add("_if3", "echo b"), 0);
    EXPECT_GE(add("later", "run evil"), 0);
    EXPECT_GE(add("later", "run evil2"), 0);
    EXPECT_EQ(look("later"), mxlook((char *)std::string("later").data()));
    EXPECT_EQ(val("mine"), "echo user");
    apc_running = 0;
    macpurge();
    EXPECT_EQ(names(), (std::vector<std::string>{"mine"}));
    // With SET TERMINAL APC UNCHECKED the host is trusted.
    apc_running = 1;
    apc_setting = 2;
    EXPECT_GE(add("on_exit", "echo bye"), 0);
    apc_running = 0;
    macpurge();
    EXPECT_EQ(names(), (std::vector<std::string>{"mine", "on_exit"}));
}

}  // namespace
