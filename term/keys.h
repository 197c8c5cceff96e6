#pragma once
// The terminal's key map, key-definition strings and keyboard verbs.
//
//   keymap       KMSIZE entries: a character, KVERB + a verb, else undefined
//   macrotab     KMSIZE key-definition strings (heap), NULL for none
//   kverbs/nkverbs  the keyboard verbs by name, in lookup order
//   kverbname(v) the first name of verb v, NULL when none has it
//   keynames     names of the key codes 0x100..0x3FF (NULL: no name); keyname(code) the
//                name of any code, NULL for characters and unnamed keys
//   keymapinit() the default bindings   keynaminit()  the key names
//   dokey(code)  one key during CONNECT
//   sendkeydef(s)  send a key-definition string: its \K verbs and macros, its \v(name)s
//   setkbhebrew(), setkbrussian(), setkbenglish()   the keyboard layouts; kbmode 0 English,
//                1 Hebrew, 2 Russian
//   kmacrorun, kmacindex   a key definition asked to run the macro kmacindex after CONNECT
#include "cmd/parser.h"

#define KMSIZE 1024
#define KVERB 0x4000
#define KEYNAMES (KMSIZE - 0x100)

// Keyboard verb numbers.
enum {
    K_COMPOSE = 1, K_UPARR = 10, K_DNARR = 11, K_RTARR = 12, K_LFARR = 13, K_PF1 = 15,
    K_PF2 = 16, K_PF3 = 17, K_PF4 = 18, K_KP0 = 20, K_KP9 = 29, K_KPCOMA = 30, K_KPMINUS = 31,
    K_KPDOT = 32, K_KPENTER = 33, K_DECF6 = 46, K_DECF7 = 47, K_DECF8 = 48, K_DECF9 = 49,
    K_DECF10 = 50, K_DECF11 = 51, K_DECF12 = 52, K_DECF13 = 53, K_DECF14 = 54, K_DECHELP = 55,
    K_DECDO = 56, K_DECF17 = 57, K_DECF18 = 58, K_DECF19 = 59, K_DECF20 = 60, K_DECFIND = 71,
    K_DECINSERT = 72, K_DECREMOVE = 73, K_DECSELECT = 74, K_DECPREV = 75, K_DECNEXT = 76,
    K_DNONE = 110, K_DNSCN = 111, K_UPONE = 112, K_UPSCN = 113, K_ENDSCN = 114, K_HOMSCN = 115,
    K_KBENGLISH = 130, K_KBHEBREW = 131, K_KBRUSSIAN = 132, K_MARKSTART = 180,
    K_MARKCANCEL = 181, K_MARKCOPYCLIP = 182, K_MARKCOPYHOST = 183, K_EXIT = 200,
    K_BREAK = 201, K_RESET = 202, K_OS2 = 203, K_HANGUP = 204, K_DUMP = 205, K_LBREAK = 206,
    K_NULL = 207, K_HELP = 208, K_HOLDSCRN = 209, K_IGNORE = 210, K_LOGOFF = 211,
    K_LOGON = 212, K_PRTCTRL = 218, K_PRINTFF = 219, K_FLIPSCN = 220, K_DEBUG = 221,
    K_TN_AYT = 222, K_TN_IP = 223, K_PASTE = 224, K_CLEARSCREEN = 225, K_PRTAUTO = 226,
    K_MOUSECURPOS = 300, K_MOUSEMARK = 301
};

enum { KB_ENGLISH = 0, KB_HEBREW = 1, KB_RUSSIAN = 2 };

extern unsigned short *keymap;
extern char **macrotab;
extern const kwentry kverbs[];
extern const int nkverbs;
extern const char *keynames[KEYNAMES];
extern int kbmode;
extern int kmacrorun;
extern int kmacindex;

const char *kverbname(int v);
const char *keyname(int code);
void keymapinit();
void keynaminit();
void dokey(int code);
void sendkeydef(const char *s);
void setkbhebrew();
void setkbrussian();
void setkbenglish();
