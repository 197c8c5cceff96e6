#pragma once
// The status line below the terminal rows, composed from five fields; temporary states
// save and restore the fields on a small stack.
//
//   statusline()         recompute the fields from the settings; the screen-dirty event
//   mkstatus()           compose statusbuf for the updater (every repaint); returns it
//   escstatus(help)      the escape prompt
//   scrollstatus()       the scrollback view's fields
//   pushstatus(), popstatus()   save / restore all the fields
//   statusdepth()        the levels saved, -1 none
// A field holds the longest text a temporary state puts in it (a 40-character key name
// inside the hold-screen title, the help boxes' title).
#define STFIELD 80
#define STHOST 40
#define STATUSLEN 255

extern char sttitle[STFIELD + 1];
extern char sthelp[STFIELD + 1];
extern char stexit[STFIELD + 1];
extern char sthost[STHOST + 1];
extern char stmode[STFIELD + 1];
extern char stmodesave[STFIELD + 1];
extern char statusbuf[STATUSLEN + 1];

void statusline();
const char *mkstatus();
void escstatus(int help);
void scrollstatus();
void pushstatus();
void popstatus();
int statusdepth();
