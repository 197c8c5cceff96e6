// Modem names: what -m and SET MODEM-DIALER pick from a word, the name
// shown for a kind, and the strings in force for a kind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "cmd/settings.h"
#include "dial/modem.h"

namespace {

int pick(const char *word)
{
    std::string w = word;
    int x;
    return kwlookup(mdmnames, w.data(), nmdmnames, &x);
}

// Catches a name that selects the wrong kind or feature bits, an entry
// out of its place (abbreviations depend on the order), and a hidden alias
// shown in help.
TEST(ModemNames, WordsPickKinds)
{
    struct {
        const char *word;
        int value;
    } cases[] = {
        {"hayes", MDM_HAYES},
        {"hst", MDM_COURIER},
        {"sportster", MDM_COURIER},
        {"pep", MDM_TELEBIT | MDM_PEP},
        {"slow", MDM_TELEBIT | MDM_SLOW},
        {"v32", MDM_TELEBIT | MDM_V32},
        {"v4", MDM_TELEBIT | MDM_V42},
        {"te", MDM_TELEBIT},
        {"gen", MDM_GDC},
        {"itu", MDM_V25BIS},
        {"ccitt", MDM_V25BIS},
        {"direct", 0},
        {"none", 0},
        {"att7", MDM_ATT7300},
        {"att", -2},
        {"d", -2},
        {"zoom", -1},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(pick(c.word), c.value);
    }
    ASSERT_EQ(nmdmnames, 32);
    for (int i = 0; i < nmdmnames; i++) {
        SCOPED_TRACE(mdmnames[i].keyword);
        const char *hidden[] = {"direct", "gendatacomm", "hst-courier", "itu-t-v25bis"};
        bool h = false;
        for (const char *n : hidden)
            h = h || std::strcmp(n, mdmnames[i].keyword) == 0;
        EXPECT_EQ(mdmnames[i].flags, h ? KW_HIDDEN : 0);
        EXPECT_LE(mdmnames[i].value & MDM_KIND, MDMKINDS);
    }
}

// Catches a kind shown by an alias rather than its first name.
TEST(ModemNames, NameShownForAKind)
{
    struct {
        int kind;
        const char *name;
    } cases[] = {
        {MDM_COURIER, "courier"}, {MDM_GDC, "gdc-212a/ed"}, {MDM_V25BIS, "ccitt-v25bis"},
        {MDM_TELEBIT, "telebit"}, {0, "direct"},            {MDM_TELEBIT | MDM_PEP, "pep-telebit"},
        {99, "(unknown)"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_STREQ(mdmname(c.kind), c.name);
    }
}

// Catches the user's dial command or initialisation string not winning
// over the kind's, and a kind outside the table read past its end.
TEST(ModemNames, StringsInForce)
{
    EXPECT_STREQ(dialcmdstr(MDM_HAYES), "ATD%s\r");
    EXPECT_STREQ(dialcmdstr(0), "");
    EXPECT_STREQ(dialcmdstr(MDMKINDS + 1), "");
    EXPECT_STREQ(dialinitstr(MDM_COURIER), "ATQ0S2=43X4&M4\r");
    EXPECT_STREQ(dialinitstr(0), "");
    dial_usercmd = strdup("ATDT%s\r");
    dial_userinit = strdup("ATZ\r");
    EXPECT_STREQ(dialcmdstr(0), "ATDT%s\r");
    EXPECT_STREQ(dialcmdstr(MDMKINDS + 1), "ATDT%s\r");
    EXPECT_STREQ(dialinitstr(MDM_HAYES), "ATZ\r");
    std::free(dial_usercmd);
    std::free(dial_userinit);
    dial_usercmd = dial_userinit = nullptr;
}

}
