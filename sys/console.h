#pragma once
// Console input (event queue, keyboard thread, modes) and console output,
// time texts, the elapsed timer and sleeps.
//
//   evtq_init()            create the queue's mutex and event, clear the ring
//   putkey(code)           queue a key code; -1 when the ring is full
//   putkverb(v)            queue a keyboard verb (v | 0x4000)
//   putevtlong(idx)        queue a key-definition string (index into the queue's string table)
//   putevtflags(...)       queue a mouse event
//   putevent(head, tail)   queue a 6-byte mouse-map entry
//   evtq_get(&ev)          take one event; 1 taken, 0 empty
//   evtq_wait(timo)        wait once, then take; CE_ERROR on time-out
//   conchk()               1 when any event is queued
//   congetkey(timo)        next CE_KEY code, -1 on time-out
//   coninc(timo)           next console character 0-255, -1 on time-out
//   KbdHandlerInit()/KbdHandlerCleanup()   start / stop the keyboard thread
//   conbinary()/concooked()                terminal modes for CONNECT / commands
//   conputs, conputline, conputn, conputc, conputlist   write straight to fd 1
//   os2_timetext(&p)       asctime-form text of now
//   timer_start(), timer_elapsed()
//   sleep_secs(n), sleep_msecs(ms)
#include <cstdint>
#include <ctime>

enum { CE_KEY = 0, CE_MOUSE = 1, CE_KVERB = 2, CE_MACRO = 3, CE_ERROR = 4 };

#pragma pack(push, 1)
struct conevent {
    uint8_t type;
    uint8_t payload[5];
};
#pragma pack(pop)

#define EVTQ_SLOTS 10922

int evtq_init();
int putkey(int code);
int putkverb(int v);
int putevtlong(uint32_t value);
int putevtflags(int pair, int f1, int f2, int f3, int f4, int f5);
int putevent(uint32_t head, uint16_t tail);
int evtq_get(conevent *ev);
conevent evtq_wait(int timo);
int conchk();
int congetkey(int timo);
int coninc(int timo);

int KbdHandlerInit();
int KbdHandlerCleanup();
int conbinmode();
int concookedmode();
int conbinary();
int concooked();
int kbdshiftstate();
int pmpipe_open();
int pmpipe_getc();

extern int conkbd;   // the console is a keyboard (stdin is a terminal)
extern int pmmode;   // keys come from the front-end pipe (-P)
extern int whatdoing; // current activity; 32 while parsing commands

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
