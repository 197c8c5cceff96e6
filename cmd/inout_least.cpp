// Least INPUT, OUTPUT and CONNECT until they are built: nothing is read or
// sent and each reports failure.
#include "cmd/inout.h"

char inpbuf[INPBUFSIZ + 1];
int inpbufp = 0;
char inchar[2];
int incount = 0;
int inmatch = 0;

int doinput(int, char **) { return 0; }
int doreinput(int, const char *) { return 0; }
int dooutput(const char *) { return 0; }
int doconnect(int) { return 0; }
