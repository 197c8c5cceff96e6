#pragma once
// System start-up and clean-up, and the small system queries other parts
// use: the program's own path, code pages, the window title, the system text.
//
//   os2_startup()         queue and keyboard thread, private mutexes, signals ignored,
//                         code page, system text, program directory, console mode,
//                         network and screen size; always 0
//   os2_cleanup()         undoes it at exit, after the line is closed; 0
//   exepath()             the running program's full path
//   os2_getcp()           the process's code page, 0 on failure
//   os2_getcplist(cps, size)  current then prepared code pages into cps (size bytes);
//                         the entry count, 0 on failure
//   os2_setcp(cp)         code page for the screen, the keyboard and the process; 1 all set, else 0
//   os2_settitle(title)   the window title; 0
//   os2_gettitle(dst, len)  the title into dst (zero-filled, terminated); 0
//   sigignore()           Ctrl-C and Ctrl-Break ignored; the second installation's result
//   os2version()          system version text "MM.mmR", "" when unknown
//   conkbg()              keyboard type (only written to the debug log); ""
#include "platform/sem.h"

#define TITLELEN 80          // starttitle, with its NUL
#define STARTUPDIRLEN 260

extern int mypid;
extern char starttitle[TITLELEN];
extern int startcp;
extern char ostext[40];
extern char startupdir[STARTUPDIRLEN + 2];
extern const char *defline;  // "com1"

extern hmtx hmtx_alarm;      // alarm arming and the alarm thread
extern hmtx hmtx_upd;        // screen writes and cursor calls
extern hmtx hmtx_scr;        // the virtual screen
extern hmtx hmtx_conn;       // the CONNECT-active flag
extern hev hev_alarm;        // posted when the alarm timer expires

int os2_startup();
int os2_cleanup();
const char *exepath();
int os2_getcp();
int os2_getcplist(int *cps, int size);
int os2_setcp(int cp);
int os2_settitle(const char *title);
int os2_gettitle(char *dst, int len);
int sigignore();
const char *os2version();
const char *conkbg();
