// The keyboard verbs: what a key or a mouse event may be bound to besides
// characters and strings (synonyms share a value).
#include "term/keys.h"

// Maps the names of the keyboard verbs to their numbers and back. sendkeydef looks up a \K name
// here through kwexact and passes the number to doverb; kverbname goes the other way. The names
// stand in alphabetical order, which a new one should keep. The numbers are written out and have
// to agree with the K_ values in keys.h, which the key map and mark mode use.
const kwentry kverbs[] = {
    {"break", 201, 0}, {"clearscreen", 225, 0}, {"compose", 1, 0}, {"debug", 221, 0},
    {"decdo", 56, 0}, {"decf10", 50, 0}, {"decf11", 51, 0}, {"decf12", 52, 0}, {"decf13", 53, 0},
    {"decf14", 54, 0}, {"decf16", 56, 0}, {"decf17", 57, 0}, {"decf18", 58, 0}, {"decf19", 59, 0},
    {"decf20", 60, 0}, {"decf6", 46, 0}, {"decf7", 47, 0}, {"decf8", 48, 0}, {"decf9", 49, 0},
    {"decfind", 71, 0}, {"dechelp", 55, 0}, {"decinsert", 72, 0}, {"decnext", 76, 0},
    {"decprev", 75, 0}, {"decremove", 73, 0}, {"decselect", 74, 0}, {"dnarr", 11, 0},
    {"dnone", 110, 0}, {"dnscn", 111, 0}, {"dos", 203, 0}, {"dump", 205, 0}, {"endscn", 114, 0},
    {"exit", 200, 0}, {"flipscn", 220, 0}, {"gold", 15, 0}, {"hangup", 204, 0}, {"help", 208, 0},
    {"holdscrn", 209, 0}, {"homscn", 115, 0}, {"ignore", 210, 0}, {"kbenglish", 130, 0},
    {"kbhebrew", 131, 0}, {"kbrussian", 132, 0}, {"kp0", 20, 0}, {"kp1", 21, 0}, {"kp2", 22, 0},
    {"kp3", 23, 0}, {"kp4", 24, 0}, {"kp5", 25, 0}, {"kp6", 26, 0}, {"kp7", 27, 0}, {"kp8", 28, 0},
    {"kp9", 29, 0}, {"kpcoma", 30, 0}, {"kpdot", 32, 0}, {"kpenter", 33, 0}, {"kpminus", 31, 0},
    {"lbreak", 206, 0}, {"lfarr", 13, 0}, {"logoff", 211, 0}, {"logon", 212, 0},
    {"markcancel", 181, 0}, {"markcopyclip", 182, 0}, {"markcopyhost", 183, 0},
    {"markstart", 180, 0}, {"mousecurpos", 300, 0}, {"mousemark", 301, 0}, {"null", 207, 0},
    {"os2", 203, 0}, {"paste", 224, 0}, {"pf1", 15, 0}, {"pf2", 16, 0}, {"pf3", 17, 0},
    {"pf4", 18, 0}, {"printff", 219, 0}, {"prtauto", 226, 0}, {"prtctrl", 218, 0},
    {"prtscn", 218, 0}, {"reset", 202, 0}, {"rtarr", 12, 0}, {"tn_ayt", 222, 0}, {"tn_ip", 223, 0},
    {"uparr", 10, 0}, {"upone", 112, 0}, {"upscn", 113, 0},
};
const int nkverbs = sizeof kverbs / sizeof kverbs[0];

// Takes the bare number, without the KVERB bit. The first match in table order wins, so a synonym
// may come back under its other name: 56 gives decdo rather than decf16, and 15 gives gold rather
// than pf1.
const char *kverbname(int v)
{
    for (int i = 0; i < nkverbs; i++)
        if (kverbs[i].value == v)
            return kverbs[i].keyword;
    return nullptr;
}
