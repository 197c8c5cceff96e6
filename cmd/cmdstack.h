#pragma once
// Command sources: the keyboard (or standard input), command files and
// macro definitions as the levels of one stack, and the command loop that
// reads the current level's next command and runs it.
//
//   parser(m)        runs commands until one leaves a start state and returns it;
//                    with m = 1 also returns as soon as the level it began at has ended
//   dodo(mx, args)   pushes the macro at index mx with argument text args (may be NULL);
//                    1 pushed, 0 refused
//   domac(name, def) defines name as def, pushes it and runs it (and its transfers)
//                    to its end; returns success
//   dotake(name)     opens a command file and pushes it; 1 pushed, 0 failed (success 0)
//   popclvl()        pops one level; returns the new cmdlvl (0 at the keyboard)
//   popall()         pops every level and saved parser state, starts a new command
//   intreset()       after an interrupt at the prompt: popall, chkbg, the prompt an
//                    ASK-like command saved is put back, success 0
//   askpromptsave()  keeps the prompt in force in askprompt before a question replaces it
//   askpromptrestore() puts a kept prompt back and forgets it; nothing when none is kept
//   getncm(buf, n)   next command of the running macro; 0, or -1 at its end (level popped)
//   macnext(s, &len) the command of a macro text at s is len characters (up to a comma outside
//                    parentheses and braces); where the one after it begins
//   getnct(buf, n)   next command of the current command file; 0, -1 end of file,
//                    -2 no memory, -3 bad line (too long, or NUL characters)
#include <cstdio>

#define CMDSTKL  82      // command-source stack levels 0..81
#define MAXTAKE  30      // command files open at once
#define MACLEVELS 50     // macro levels 0..49
#define CMDLINLEN 4072   // one command

enum { CS_KEYBOARD = 0, CS_TAKE = 1, CS_MACRO = 2 };

struct cmdframe {
    int kind;            // CS_KEYBOARD, CS_TAKE, CS_MACRO
    int index;           // its tlevel or maclvl
};

extern int cmdlvl;
extern cmdframe *cmdstk;                 // CMDSTKL entries
// Per-level values, CMDSTKL each, indexed by cmdlvl.
extern int *ifcmd;       // commands since the last IF (ELSE)
extern int *count;       // SET COUNT
extern int *iftest;      // result of the last IF
extern int *intime;      // SET INPUT TIMEOUT-ACTION quit
extern int *inpcas;      // INPUT case matching
extern int *takerr;      // SET TAKE ERROR
extern int *merror;      // SET MACRO ERROR

extern int tlevel;                       // -1 when no command file is open
extern FILE *takefile[MAXTAKE];
extern char *takename[MAXTAKE];

extern int maclvl;                       // -1 when no macro runs
extern char *macdef[MACLEVELS];          // the level's own copy of the definition
extern char *macpos[MACLEVELS];          // read position in macdef
extern char *macretval[MACLEVELS + 1];   // slot L+1: what the macro called from level L returned

extern char sstate;                      // start state left for proto, 0 none
extern char *askprompt;                  // prompt an ASK-like command saved, NULL when none

char parser(int m);
int dodo(int mx, const char *args);
int domac(char *name, const char *def);
int dotake(const char *name);
int popclvl();
void popall();
void intreset();
void askpromptsave();
void askpromptrestore();
int getncm(char *buf, int n);
char *macnext(char *s, int *len);
int getnct(char *buf, int n);
