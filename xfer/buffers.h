#pragma once
// Packet buffers: one allocation split into a send and a receive pool, each
// cut into 1 to 32 slots; every packet lives in a slot, none is allocated.
//
//   inibufs(sbsiz, rbsiz)   (re)allocate the pools; 0, or -1 when too small or no memory
//                           (then the pools in use stay as they were)
//   makebuf(n, size, buf, table)  cut size bytes at buf into n slots; slot size,
//                           -1 n outside 1..32, -2 size below 10 per slot
//   mksbuf(n), mkrbuf(n)    cut the send / receive pool into n slots, all free
//   window(n)               both pools into n slots, wslots = n; 0, or -1
//   getsbuf(n)              take a send slot for packet n and point encdata at it;
//                           n, or -4 n outside 0..63, -1 none free, -2 count negative,
//                           -3 all slots marked used
//   getrbuf()               take a receive slot; its index, or the same codes
//   freesbuf(n)             free the send slot of packet n; 0, -1 when it has none
//   freerbuf(slot)          free receive slot; 0, -1 when it is not in use
//   freerpkt(n)             free the receive slot holding packet n
//   dumpsbufs(), dumprbufs()  the slot tables to the debug log
enum { MAXWS = 32 };

struct pktslot {
    char *bf_adr;   // buffer
    int bf_len;     // buffer length
    char *pk_adr;   // send: where the packet starts; receive: its data field
    int pk_len;     // packet length (send) or data length (receive)
    int pk_typ;     // type, ' ' when free
    int pk_seq;     // sequence number, -1 none
    int pk_flg;     // ACK marks
    int pk_rtr;     // retries
};

extern pktslot s_pkt[MAXWS], r_pkt[MAXWS];
extern int sseqtbl[64], rseqtbl[64];   // sequence number -> slot, -1 none
extern int sbufuse[MAXWS], rbufuse[MAXWS];
extern int sbufnum, rbufnum;           // free slots
extern int ackmark[64];                // ACKs that arrived above the window bottom
extern int wslots;                     // slots in use in both pools
extern int wslotsused, maxslotsused;
extern char *bigbuf, *sbufpool, *rbufpool;
extern int bigsbsiz, bigrbsiz;
extern int startsbsiz, startrbsiz;     // pool sizes made at start-up (90500 each)
extern char *srvbuf;                   // server command buffer
extern int srvbufsiz;
extern char *msgbuf;                   // local text of an error turned into an E event
enum { MSGBUFSIZ = 81 };
extern char *encdata;                  // data field of the current send slot

int inibufs(int sbsiz, int rbsiz);
int makebuf(int n, int size, char *buf, pktslot *table);
int mksbuf(int n);
int mkrbuf(int n);
int window(int n);
int getsbuf(int n);
int getrbuf();
int freesbuf(int n);
int freerbuf(int slot);
int freerpkt(int n);
void dumpsbufs();
void dumprbufs();
