// The settings' initial values come back in one call: the tests start each
// case from them instead of restating them.
#include <gtest/gtest.h>

#include <cstring>

#include "cmd/settings.h"

// Catches a setting setdefaults leaves as a test changed it: some of every
// group, tables and texts included, against the values the program starts with.
TEST(Settings, DefaultsComeBack)
{
    const struct {
        int *var;
        int initial;
    } ints[] = {
        {&quiet, 0},       {&cmdmask, 0x7F},  {&local, 1},       {&parity, 0},
        {&carrierwatch, 2}, {&handshakech, 17}, {&urpsiz, 90},   {&wslotr, 1},
        {&bctr, 1},        {&retrylimit, 10}, {&myrptq, '~'},    {&ebqstate, -1},
        {&rtimo, 7},       {&spsizuser, 90},  {&atcapr, 1},      {&en_fin, 1},
        {&attr_sysinfo_out, 1}, {&binary, 0}, {&fncact, 2},      {&lblfeatures, 0x47},
        {&tt_bell, 1},     {&apc_setting, 0},
    };
    for (const auto &c : ints)
        *c.var = 12345;
    speed = 38400;
    std::strcpy(ttname, "elsewhere");
    cmarg = "some file";
    ctlpfx[0] = 0;
    ctlpfx['A'] = 1;
    ctlpfx[255] = 0;
    setdefaults();
    for (const auto &c : ints)
        EXPECT_EQ(*c.var, c.initial);
    EXPECT_EQ(speed, -1);
    EXPECT_STREQ(ttname, "com1");
    EXPECT_STREQ(cmarg, "");
    EXPECT_EQ(ctlpfx[0], 1);
    EXPECT_EQ(ctlpfx['A'], 0);
    EXPECT_EQ(ctlpfx[255], 1);
}
