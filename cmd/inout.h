#pragma once
// INPUT, OUTPUT and the CONNECT wrapper.
//
//   doinput(secs, texts)     wait for one of texts (NULL-ended, at most NINPTEXTS; an empty first
//                            text takes any character); 1 matched, 0 time-out, a key or failure
//   doreinput(secs, text)    1 when text is in the INPUT buffer, else 0 (secs is not used)
//   dooutput(text)           send text (\B \L \N kept for it); 1, 0 on a failed send
//   doconnect(quietly)       CONNECT, running host commands and key macros it hands back
//   inputflush()             what INPUT received to the screen (INPUT ECHO) and the session log
//   xxout(buf, n)            send n bytes of buf (with OUTPUT PACING one at a time; the console in
//                            remote mode) and empty buf; 0, -1 a write failed
//   echoshow(buf, n)         host bytes on the screen, controls other than CR, LF, tab and
//                            backspace in their printable form
//   hostflush(s, &ns, l, &nl)  ns collected host bytes s to the screen and nl bytes l to the
//                            session log (a failed write turns it off); both counts emptied
//   inmatchstep(text, pos, c)  the match position in text after the character c, from pos
//   inmsecs()                a clock in milliseconds for the waits of INPUT and SCRIPT
//   inpbuf, inpbufp          the INPUT buffer and its write position
//   inchar, incount          the last character INPUT received, and how many the last INPUT did
//   inmatch                  number of the MINPUT text that matched (from 1), 0 none
#define INPBUFSIZ 256
#define NINPTEXTS 16

extern char inpbuf[INPBUFSIZ + 1];
extern int inpbufp;
extern char inchar[2];
extern int incount;
extern int inmatch;

int doinput(int secs, char **texts);
int doreinput(int secs, const char *text);
int dooutput(const char *text);
int doconnect(int quietly);
void inputflush();
int xxout(char *buf, int n);
void echoshow(const char *buf, int n);
void hostflush(const char *shown, int *nshown, const char *logged, int *nlogged);
int inmatchstep(const char *text, int pos, int c);
long inmsecs();
