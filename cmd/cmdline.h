#pragma once
// The program's command line: its words, the three scans over them, the
// options' own state, and the start-up steps of the main program.
//
//   palvex_main(argc, argv)  the program: start-up in order, then the command loop for ever
//   prescan(pass)       pass 0 before system start-up, pass 1 after it; reads the
//                       words without consuming them (-d -Y -h -N -R -S -z -P, and -y in pass 1)
//   cmdlin()            consumes the words and carries out the options; the action letter or 0
//   doarg(letter)       carries out the letters of the current word from letter on; 0
//   getiobs()           the two 4096-byte file buffers; 0, or -1 without memory
//   herald()            the banner, unless -H or running in the background
//   porttab/nports      the line names of -l and SET LINE: "1".."8", "com1".."com8", "slipcom1".."slipcom8"
#include "cmd/parser.h"
#include "platform/signals.h"

#define CMDFILLEN 80     // cmdfil, with its NUL
#define PALVRCLEN 257    // palvrc, with its NUL
#define IOBUFSIZ 4096    // each of the two file buffers

extern int origargc;         // words as received, program name included
extern int xargc;            // words not yet consumed
extern char **xargv;         // the current word
extern char *progname;
extern int action;           // start state chosen by the options, 0 none
extern char claction;        // main's copy of cmdlin's result
extern char cmdfil[CMDFILLEN];  // command file named as the first argument
extern int cmdfilgiven;
extern char *cl_commands;    // text after -C, NULL when none
extern char *palvrc;         // initialisation file name (allocated by the first prescan)
extern int rcflag;           // -y gave palvrc
extern int noinit;           // -Y or -h
extern int noherald;         // -H
extern int remonly;          // -R
extern int stayaftercmd;     // -S
extern int cnctfirst;        // -c
extern int cnctafter;        // -n
extern sigjump cmjbuf;       // where an interrupt returns to

extern const kwentry porttab[];
extern const int nports;
enum { PORT_DIGITS = 0, PORT_COM = 8, PORT_SLIPCOM = 16 };   // where each group of porttab starts

extern const char *vertext;  // herald text: the program's name and release
extern const long vernum;    // numeric version

int palvex_main(int argc, char **argv);
void prescan(int pass);
int cmdlin();
int doarg(char letter);
int getiobs();
void herald();
