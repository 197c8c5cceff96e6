#pragma once
// The CONNECT session's state, the saved screens and the command screen around it.
// runconnect itself is in term/runconnect.h.
//
//   isconactive()             conactive
//   setconactive(v)           conactive := v under the connect mutex (only runconnect sets 1)
//   setanswerback()           answerbackmsg from the version and the terminal type
//   checkscreenmode()         sizes of both screens and the virtual screen from the video mode
//   ttgcwsiz()                read the command screen's size into cmd_rows, cmd_cols; 1 both known
//   x_save(s, x, y), x_rest(s)        save / restore a whole screen (the command screen)
//   x_savecon(s, x, y), x_restcon(s)  mode, cursor and attribute only (the terminal screen)
//   getcmdattr()              colorcmd := the command screen's colour
//   clearcmdscreen()          blank the command screen, cursor home
//   conpush()                 from CONNECT to the command processor and back
//   conkbdhandler(arg)        CONNECT's keyboard handler thread
#include <cstdint>

#include "platform/sem.h"

#define CONMSGLEN 512
#define ANSWERBACKLEN 80

// Slots of helpkeys: the key bound to each verb named in help boxes and the status line.
enum {
    HK_HELP, HK_EXIT, HK_UPSCN, HK_DNSCN, HK_UPONE, HK_DNONE, HK_HOMSCN, HK_ENDSCN,
    HK_HANGUP, HK_BREAK, HK_LBREAK, HK_DUMP, HK_PRTCTRL, HK_PRTAUTO, HK_OS2, HK_PRINTFF,
    HK_FLIPSCN, HK_DEBUG, HK_RESET, HK_COMPOSE, HK_MARKSTART, HK_MARKCANCEL,
    HK_MARKCOPYCLIP, HK_MARKCOPYHOST, HK_PASTE, HK_HOLDSCRN, HK_SLOTS
};
enum { HM_MOUSECURPOS, HM_MARKCOPYHOST, HM_MARKCOPYCLIP, HM_PASTE, HM_DUMP, HM_MOUSEMARK, HM_SLOTS };

struct viomode {
    int rows;
    int cols;
};

struct scrnstate {
    viomode mode;
    unsigned char x;          // cursor column, 1-based
    unsigned char y;          // cursor row, 1-based
    unsigned char attr;
    uint8_t *cells;           // the screen's cells, or none
};

extern int conactive;
extern int conhangup;
extern int conexit;
extern char conmsg[CONMSGLEN];
extern int exitaftercon;
extern const char *conexitlabel;
extern char answerbackmsg[ANSWERBACKLEN];
extern int contermtype;
extern int rxbytemask;
extern int tt_ctsms;
extern int escpending;
extern int savedborder;
extern uint16_t helpkeys[HK_SLOTS];
extern uint16_t helpmouse[HM_SLOTS];
extern int wherex;
extern int wherey;
extern int cmd_rows;
extern int cmd_cols;
extern unsigned char colorcmd;
extern scrnstate cmdscreen;
extern scrnstate conscreen;
extern hev readerstart;       // posted by the line reader once it runs
extern hev kbdhstart;         // posted by the keyboard handler once it runs

int isconactive();
void setconactive(int v);
void setanswerback();
void checkscreenmode();
int ttgcwsiz();
void x_save(scrnstate *s, int x, int y);
void x_rest(scrnstate *s);
void x_savecon(scrnstate *s, int x, int y);
void x_restcon(scrnstate *s);
void getcmdattr();
void clearcmdscreen();
void conpush();
void conkbdhandler(void *arg);
