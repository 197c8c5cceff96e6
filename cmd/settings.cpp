#include "cmd/settings.h"

// --- command language ---

int success = 1;


// --- line ---


// --- file transfer ---

#define CP16 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1
#define CZ16 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
#define CZ15 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0

int bctr = 1;
int bctu = 1;
int bctlen = 1;
short ctlpfx[256] = {
    CP16, CP16, CZ16, CZ16, CZ16, CZ16, CZ16, CZ15, 1,   // 0-31 and 127
    CP16, CP16, CZ16, CZ16, CZ16, CZ16, CZ16, CZ15, 1,   // 128-159 and 255
};
#undef CP16
#undef CZ16
#undef CZ15
int retrylimit = 10;
int rptenable = 1;
int myrptq = '~';
int rptq = '~';
int rptflg = 0;
int ebq = '&';
int ebqflg = 0;
int ebqstate = -1;
int sq = 'Y';
int ctlq = '#';
int myctlq = '#';
int eol = 13;
int seol = 13;
int rstart = 1;
int sstart = 1;
int mypadn = 0;
int npad = 0;
int mypadc = 0;
int padch = 0;
int rcvtimeout = 10;
int rtimo = 7;
int timint = 7;
int stimo_user = 0;
int pktpause = 0;
int urpsiz = 90;
int rpsiz = 90;
int spsiz = 90;
int spmax = 90;
int spsizuser = 90;
int longpktreq = 0;
int wslotr = 1;
int wslotn = 1;
int lpcapr = 1;
int lpcapu = 0;
int swcapr = 1;
int swcapu = 0;
int atcapr = 1;
int atcapu = 0;
int rscapr = 1;
int rscapu = 0;
int lscapr = 1;
int lscapu = 0;
int handshake = 0;
int handshakech = 17;
int srvtimeout = 0;
int tcharset = 0;
int fmask = 0xFF;


// --- files ---


// --- terminal ---

