#pragma once
// Console input (event queue, keyboard thread, modes) and console output,
// time texts, the elapsed timer and sleeps.
//
//   evtq_init()            create the queue's mutex and event, clear the ring
//   evtq_close()           free them again (exit clean-up)
//   putkey(code)           queue a key code; -1 when the ring is full
//   putkverb(v)            queue a keyboard verb (v | 0x4000)
//   putevtstr(s)           queue a key-definition string: a copy owned by the queue's string table
//   putevtlong(idx)        queue a string already in the table (evtq_savestr); a dropped event
//                          releases it
//   evtq_savestr(s)        copy s into the queue's string table: its index, -1 when none is free
//   evtq_str(idx)          the string of a CE_MACRO event taken; null when idx holds none
//   evtq_freestr(idx)      the taker releases the string once it is done with it
//   putevtflags(...)       queue a mouse event
//   putevent(head, tail)   queue a 6-byte mouse-map entry (type 3: bytes 1-4 a string index,
//                          as putevtlong; a map that owns its strings uses putevtstr instead)
//   evtq_get(&ev)          take one event; 1 taken, 0 empty
//   evtq_wait(timo)        wait once, then take; CE_ERROR on time-out
//   conchk()               1 when any event is queued
//   congetkey(timo)        next CE_KEY code, -1 on time-out; other events are discarded
//   coninc(timo)           next console character 0-255, -1 on time-out
//   conevent_value(&ev)    bytes 1-4 of an event, little-endian (key code, verb, string index)
//     time-outs: above 0 seconds; 0 and -1 forever; below -1 minus hundredths of a second
//
//   conopen(fd)            the console keyboard is fd (standard input) when it is a terminal:
//                          its state is saved for platform_term_restore; sets conkbd, returns it
//   KbdHandlerInit()/KbdHandlerCleanup()   start / stop the keyboard thread
//   conbinmode()/concookedmode()           terminal modes for CONNECT / commands (when conkbd)
//   conbinary()/concooked()                the same
//   kbdshiftstate()        the shift-state word; a terminal reports none, so 0
//   pmpipe_open()          connect to the front end's key pipe; 0, else the system code
//   pmpipe_getc()          one byte from it, -1 on error
//
//   conputs, conputline, conputn, conputc, conputlist   write straight to fd 1
//   os2_timetext(&p)       asctime-form text of now (24 characters and a newline)
//   timer_start(), timer_elapsed()   the elapsed-seconds timer
//   sleep_secs(n), sleep_msecs(ms)   sleeps that signals do not cut short
#include <cstdint>
#include <ctime>
#include "platform/sem.h"

enum { CE_KEY = 0, CE_MOUSE = 1, CE_KVERB = 2, CE_MACRO = 3, CE_ERROR = 4 };

#pragma pack(push, 1)
struct conevent {
    uint8_t type;
    uint8_t payload[5];
};
#pragma pack(pop)
static_assert(sizeof(conevent) == 6, "a console event is 6 bytes");

#define EVTQ_SLOTS 10922
#define KEYCODE_LAST 0x3FF
#define KVERB_FLAG 0x4000

extern hmtx hmtx_evtq;   // recursive: burst producers hold it around many puts
extern hev hev_evtq;     // posted while the ring holds events
extern hmtx hmtx_kbd;    // held around each keyboard read

int evtq_init();
int evtq_close();
int putkey(int code);
int putkverb(int v);
int putevtlong(uint32_t idx);
int putevtstr(const char *s);
int evtq_savestr(const char *s);
const char *evtq_str(uint32_t idx);
void evtq_freestr(uint32_t idx);
int putevtflags(int pair, int f1, int f2, int f3, int f4, int f5);
int putevent(uint32_t head, uint16_t tail);
int evtq_get(conevent *ev);
conevent evtq_wait(int timo);
int conchk();
int congetkey(int timo);
int coninc(int timo);
uint32_t conevent_value(const conevent *ev);

int conopen(int fd);
int KbdHandlerInit();
int KbdHandlerCleanup();
int conbinmode();
int concookedmode();
int conbinary();
int concooked();
int kbdshiftstate();
int pmpipe_open();
int pmpipe_getc();

extern int conkbd;    // the console is a keyboard (standard input is a terminal); set by conopen
extern int pmmode;    // keys come from the front-end pipe (-P)
extern int whatdoing; // current activity; 32 while commands are parsed

#define PMPIPE_NAME "QXPM"

int conputs(const char *s);
const char **conputlist(const char **list);
int conputline(const char *s);
int conputn(int n, const char *s);
int conputc(int c);
char *os2_timetext(char **p);
time_t timer_start();
long timer_elapsed();
void sleep_secs(int n);
void sleep_msecs(long ms);
long nop_ident(long x);
