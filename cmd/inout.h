#pragma once
// INPUT, OUTPUT and the CONNECT wrapper.
//
//   doinput(secs, texts)     wait for one of texts (NULL-ended); 1 matched, 0 not
//   doreinput(secs, text)    1 when text is in the INPUT buffer, else 0
//   dooutput(text)           send text (\B \L \N kept for it); 1, 0 on a failed send
//   doconnect(quietly)       CONNECT, running host commands and key macros it hands back
//   inpbuf, inpbufp          the INPUT buffer and its write position
//   inchar, incount          the last character INPUT received, and how many the last INPUT did
//   inmatch                  number of the MINPUT text that matched (from 1), 0 none
#define INPBUFSIZ 256

extern char inpbuf[INPBUFSIZ + 1];
extern int inpbufp;
extern char inchar[2];
extern int incount;
extern int inmatch;

int doinput(int secs, char **texts);
int doreinput(int secs, const char *text);
int dooutput(const char *text);
int doconnect(int quietly);
