#include "cmd/settings.h"

// --- command language ---

int success = 1;
int exitstatus = 0;
int bgset = -1;
int quiet = 0;
int cmdretry = 1;
int takeecho = 0;
int macroecho = 0;
int prioclass = 4;
int cmdmask = 0x7F;


// --- line ---
char ttname[TTNAMLEN] = "com1";
int local = 1;
int deflocal = 1;
int netconn = 0;
int nettypesel = 1;
int modemtype = 0;
int slipshare = 0;
long speed = -1;
int parity = 0;
int duplex = 0;
int flow = 0;
int handshake = 0;
int handshakech = 17;
int nb_adapter = 0;
int carrierwatch = 2;
int carriertimeout = 0;
int ttyfd = -1;


// --- file transfer ---
const char *cmarg = "";
const char *cmarg2 = "";
char **sendlist = nullptr;
int nfils = 0;
int sndstdin = 0;
int rcvstdout = 0;
int dispflag = 0;
int senddelay = 5;
int urpsiz = 90;
int rpsiz = 90;
int wslotr = 1;
int swcapr = 1;


// --- files ---
int binary = 0;
int fncact = 2;
int filewarning = 0;
int fcharset = 0;

int lblfeatures = 0x47;


// --- terminal ---
int termcslocal = 0;

int tt_bell = 1;

