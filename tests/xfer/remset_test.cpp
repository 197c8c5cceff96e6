// What a server's REMOTE SET changes, in this process: each code writes its
// settings (both of a pair), with the conversions of its rule, and a
// refused value changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "charset/xlat.h"
#include "cmd/settings.h"
#include "xfer/buffers.h"
#include "xfer/server.h"
#include "xfertest.h"

namespace {

std::string arg(const std::string &code, const std::string &value)
{
    std::string s(1, (char)(32 + code.size()));
    s += code;
    s += (char)(32 + value.size());
    s += value;
    return s;
}

}

// Catches a code that writes the wrong setting, only one of a pair, the
// value unconverted (301), or a refused value that is written anyway.
TEST(Remset, SettingsItWrites)
{
    struct {
        const char *code, *value;
        int *var1, *var2;
        int before, want;
        bool taken = true;
    } cases[] = {
        {"132", "0", &atcapr, nullptr, 1, 0},
        {"233", "0", &attr_len_in, &attr_len_out, 1, 0},
        {"148", "0", &attr_len_in, &attr_len_out, 1, 0},
        {"134", "0", &attr_type_in, &attr_type_out, 1, 0},
        {"235", "0", &attr_date_in, &attr_date_out, 1, 0},
        {"139", "0", &attr_blk_in, &attr_blk_out, 1, 0},
        {"241", "0", &attr_enc_in, &attr_enc_out, 1, 0},
        {"142", "0", &attr_disp_in, &attr_disp_out, 1, 0},
        {"245", "0", &attr_sysid_in, &attr_sysid_out, 1, 0},
        {"147", "0", &attr_sysinfo_in, &attr_sysinfo_out, 1, 0},
        {"300", "3", &binary, nullptr, 0, 3},
        {"300", "4", &binary, nullptr, 0, 0, false},
        {"301", "1", &fnconv, nullptr, 1, 0},
        {"301", "0", &fnconv, nullptr, 0, 1},
        {"302", "2", &fncact, nullptr, 1, 2},
        {"310", "1", &keepincomplete, nullptr, 0, 1},
        {"311", "512", &fblksiz, nullptr, 0, 512},
        {"312", "80", &frecl, nullptr, 0, 80},
        {"313", "2", &frecfm, nullptr, 0, 2},
        {"314", "3", &fcctl, nullptr, 0, 3},
        {"315", "4", &forg, nullptr, 0, 4},
        {"400", "B", &bctr, nullptr, 1, 4},
        {"400", "b", &bctr, nullptr, 1, 4},
        {"400", "2", &bctr, nullptr, 1, 2},
        {"400", "0", &bctr, nullptr, 1, 1, false},
        {"403", "94", &retrylimit, nullptr, 10, 94},
        {"403", "95", &retrylimit, nullptr, 10, 10, false},
        {"404", "30", &srvtimeout, nullptr, 0, 30},
        {"406", "0", &wslotr, nullptr, 5, 1},
        {"406", "32", &wslotr, nullptr, 1, 32},
        {"406", "33", &wslotr, nullptr, 1, 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.value);
        xfer_reset();
        *c.var1 = c.before;
        if (c.var2)
            *c.var2 = c.before;
        EXPECT_EQ(remset(arg(c.code, c.value).c_str()), c.taken ? 1 : 0);
        EXPECT_EQ(*c.var1, c.want);
        if (c.var2) {
            EXPECT_EQ(*c.var2, c.want);
        }
    }
    for (int *p : {&attr_len_in, &attr_len_out, &attr_type_in, &attr_type_out, &attr_date_in,
                   &attr_date_out, &attr_blk_in, &attr_blk_out, &attr_enc_in, &attr_enc_out,
                   &attr_disp_in, &attr_disp_out, &attr_sysid_in, &attr_sysid_out,
                   &attr_sysinfo_in, &attr_sysinfo_out})
        *p = 1;
    xfer_reset();
}

// Catches the collision action without its overwrite warning, packet
// lengths not refitted to the window, and a transfer set named in any of
// the three ways our clients send that is not taken.
TEST(Remset, ConversionsAndRefits)
{
    xfer_reset();
    filewarning = 0;
    EXPECT_EQ(remset(arg("302", "0").c_str()), 1);
    EXPECT_EQ(filewarning, 1);
    EXPECT_EQ(remset(arg("302", "1").c_str()), 1);
    EXPECT_EQ(filewarning, 0);

    EXPECT_EQ(remset(arg("401", "9024").c_str()), 1);
    EXPECT_EQ(rpsiz, 94);
    EXPECT_LE(urpsiz, 9024);
    EXPECT_EQ(remset(arg("406", "32").c_str()), 1);
    EXPECT_LE((long)urpsiz * 32, (long)bigrbsiz);
    EXPECT_EQ(swcapr, 1);
    EXPECT_EQ(remset(arg("401", "50").c_str()), 1);
    EXPECT_EQ(urpsiz, 50);
    EXPECT_EQ(rpsiz, 50);

    struct {
        const char *value;
        int want;     // -1 refused
    } sets[] = {
        {"I6/100", 2}, {"I6/101", 3}, {"latin1-iso", 2}, {"I14/87/13", XCS_EUC},
        {"", XCS_TRANSPARENT}, {"cyrillic-iso", 4}, {"klingon", -1},
    };
    for (const auto &c : sets) {
        SCOPED_TRACE(c.value);
        tcharset = 6;
        EXPECT_EQ(remset(arg("405", c.value).c_str()), c.want >= 0);
        EXPECT_EQ(tcharset, c.want >= 0 ? c.want : 6);
    }
    EXPECT_EQ(remset(arg("999", "1").c_str()), 0);
    EXPECT_EQ(remset(""), 0);
    EXPECT_EQ(remset(nullptr), 0);
    filewarning = 1;
    fncact = 2;
    xfer_reset();
}
