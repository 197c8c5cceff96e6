#pragma once
// Top-level command dispatcher: one row per command in cmdrows, with the
// command's handler and its class under a host's application program command.
//
//   docmd(cx)     run the command whose keyword value is cx, or act on the
//                 negative parser result cx; returns a parser result (0 or
//                 more: handled, its own result in success). After an error
//                 the rest of the command is read unevaluated, except while
//                 it is being typed at the keyboard
//   doping()      the PING command; its result is also left in success
//   apcguard()    1 while a host-sent application program command runs and
//                 SET TERMINAL APC is not UNCHECKED: commands of a class other
//                 than AC_FREE are refused then, their fields read unevaluated
//   cmdtab/ncmds  the top-level command table, in lookup order
//   cmdtoks       the top level's token characters
//   cmdrows/ncmdrows  the commands by value: code, handler, APC class
//   cmdrowof(cx)  the row of a command value, null for none
//   cmdword(cx)   the command's first visible keyword, "" for an unknown value
//   notbuilt(what)  for a command not built yet: reads the rest of the command
//                 without evaluating it, says "?Sorry, WHAT is not available yet",
//                 success 0; CM_REPORTED
//   rcvdirenter(dir)  a reception into a directory (RECEIVE, GET): the current one is
//                 kept for rcvdirrestore and dir made current; 0, or CM_REPORTED said why
//   rcvdirrestore()  back to the directory a reception into a directory left;
//                 the command loop calls it before each command (0 nothing to do)
//   evalresult    the text of the last EVALUATE, read back as \v(evaluate)
#include "cmd/parser.h"

// Values of the top-level commands (the keyword table's values).
enum {
    XXBYE = 0, XXCLE = 1, XXCLO = 2, XXCON = 3, XXCPY = 4, XXCWD = 5, XXDEF = 6,
    XXDEL = 7, XXDIR = 8, XXDIS = 9, XXECH = 10, XXEXI = 11, XXFIN = 12, XXGET = 13,
    XXHLP = 14, XXINP = 15, XXLOG = 17, XXMAI = 18, XXOUT = 21, XXPAU = 22,
    XXPRI = 23, XXQUI = 24, XXREC = 25, XXREM = 26, XXREN = 27, XXSEN = 28,
    XXSER = 29, XXSET = 30, XXSHE = 31, XXSHO = 32, XXSPA = 33, XXSTA = 34,
    XXTAK = 36, XXTRA = 37, XXTYP = 38, XXWHO = 39, XXDIAL = 40, XXSCRI = 41,
    XXCOM = 42, XXHAN = 43, XXXLA = 44, XXIF = 45, XXLBL = 46, XXGOTO = 47,
    XXEND = 48, XXSTO = 49, XXDO = 50, XXPWD = 51, XXTES = 52, XXASK = 53,
    XXASKQ = 54, XXASS = 55, XXREI = 56, XXINC = 57, XXDEC = 59, XXELS = 60,
    XXWAI = 62, XXVER = 63, XXENA = 64, XXWRI = 65, XXRET = 67, XXOPE = 68,
    XXREA = 69, XXDCL = 71, XXFOR = 72, XXWHI = 73, XXXIF = 74, XXSUS = 78,
    XXERR = 79, XXMSE = 80, XXBUG = 81, XXRED = 83, XXGTA = 84, XXPTA = 85,
    XXGOK = 86, XXTEL = 87, XXASX = 88, XXDFX = 89, XXPNG = 90, XXINT = 91,
    XXCHK = 92, XXMSL = 93, XXNEW = 94, XXAPC = 95, XXREDIR = 96, XXWRL = 97,
    XXREXX = 98, XXMINP = 100, XXRSEN = 101, XXPSEN = 102, XXGETC = 103,
    XXEVAL = 104, XXFWD = 105, XXUPD = 106, XXBEEP = 107, XXMOVE = 108,
    XXMMOVE = 109
};

// What a command may do, which decides whether a host's application program
// command may run it.
enum apcclass {
    AC_FREE = 1,    // harmless: it runs
    AC_SHELL,       // runs another program or the command processor
    AC_FILES,       // reads, writes, deletes, transfers or serves files, or changes directory
    AC_LINE,        // sends text or files of its choosing on the line, or changes the line
    AC_OPEN,        // OPEN: refused unless it opens a file for reading
    AC_WRITE,       // WRITE: refused unless it writes to the screen or the error output
    AC_SET,         // SET: refused for the items that name a file to write or a line
};

struct cmdrow {
    int cx;                 // the command's value in cmdtab
    int (*run)(int cx);     // its handler, called after the command keyword
    int apc;                // apcclass
};

extern const kwentry cmdtab[];
extern const int ncmds;
extern const char cmdtoks[];     // "!#;:<@"

extern const cmdrow cmdrows[];
extern const int ncmdrows;

int docmd(int cx);
const cmdrow *cmdrowof(int cx);
const char *cmdword(int cx);
int notbuilt(const char *what);
int doping();
int apcguard();
int rcvdirenter(const char *dir);
int rcvdirrestore();

extern char evalresult[32];
