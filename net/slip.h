#pragma once
// Sharing a serial port with the SLIP driver, and the reader of the
// driver's configuration file slip.cfg (in the directory $ETC), which tells
// which interface uses which port.
//
//   slippause(port)        ask the driver to let go of port before it is opened: 0 it has (or
//                          no SLIP driver runs here, so nothing holds the port); 1 the file
//                          cannot be read or no interface uses the port; else the code of the
//                          driver call that failed
//   slipresume(code)       hand the port back after closing it; code, or the close result of
//                          the driver's pipe
//   _slcParseFile(path, &list)  read a configuration file into a list of interfaces; 0, or 1
//                          after reporting the first error on standard error (a missing file
//                          is reported by nobody)
//   _slcCfgPath()          $ETC/slip.cfg, made once; empty without ETC
//   _slcFreeIntfs(&list)   free the list; it becomes null
struct slipintf {
    char name[4];            // "sl0"
    int mtu;                 // 64..2048
    int rtt, rttvar;         // 0..65536
    int sendpipe, recvpipe, ssthresh;  // 0..65536
    int queuesize, fastqueuesize;      // 4..52
    int fastqueue;           // 1 on, 0 off
    int compression;         // SLIP_COMP_
    char *device;            // the port, "com1" for sl0 unless set
    char *attachcmd, *attachparms;
    slipintf *next;
};

enum { SLIP_COMP_OFF = 0, SLIP_COMP_ON = 1, SLIP_COMP_AUTO = 2 };

int slippause(const char *port);
int slipresume(int code);
int _slcParseFile(const char *path, slipintf **list);
const char *_slcCfgPath();
void _slcFreeIntfs(slipintf **list);
