#pragma once
// The SOCKS 4 client inside QXO32I20. When the environment names a SOCKS
// server (SOCKS_SERVER), every connect is judged by the rules of the file
// socks.conf (socks.cnf) in the directory $ETC: refused, made directly, or
// made through the server; name lookups may go to SOCKS_NS.
//
//   SOCKS_init()               set-up from the environment and the rule file; usesocks
//   SOCKS_read_config()        read the rule file into the table; 0 some rule read, else -1
//   SOCKS_validate(addr, port) the action of the first rule for the destination (network
//                              order), SOCKS_SOCKD when none matches
//   socks_connect(s, name)     connect s to name as the rules say; 0 connected, -1 refused or
//                              failed (errno tells why)
//   socks_systemns(on)         point the resolver at the system's own name server (1) or back
//                              at the SOCKS name server (0)
//   SOCKS_mkargs(line, args)   split at blanks into args (at most SOCKS_MAXARGS kept), NULs
//                              written after each; the count of fields found
//   SOCKS_getquad(text, &a)    a dotted address; only "255.255.255.255" gives all ones; 1, 0
//   SOCKS_getaddr(text, &a)    a destination: dotted, a host's first address, or a network's
//                              number; 1, 0
//   SOCKS_getport(text)        a TCP service's port or a number 0..65535 in network order;
//                              -1 when neither
//   SOCKS_freerules()          empty the table
#include "sockif/qxotcp.h"

#include <cstdint>

enum { SOCKS_DENY = 0, SOCKS_DIRECT = 1, SOCKS_SOCKD = 2 };
enum { e_lt = 0, e_gt = 1, e_eq = 2, e_neq = 3, e_le = 4, e_ge = 5, e_nil = 6 };

#define SOCKS_MAXARGS 7
#define SOCKS_PORT 1080
#define SOCKS_REPLYWAIT 30000  // ms the server has to answer a request

struct config {
    unsigned char action;    // SOCKS_DENY, SOCKS_DIRECT, SOCKS_SOCKD
    int32_t use_identd;      // not used
    unsigned char tst;       // e_ comparison of the port
    char *userlist;
    char *serverlist;
    uint32_t saddr, smask;   // not used
    uint32_t daddr, dmask;   // destination and mask, network order
    char *interface;         // not used
    char *cmdp;              // the command text after ':'
    uint16_t dport;          // network order
};

extern int usesocks;
extern int usesocksns;
extern uint32_t socks_server;
extern char *socks_def_server;
extern char username[];
extern config **socks_rules;
extern int Ntries;

int SOCKS_init();
int SOCKS_read_config();
int SOCKS_validate(uint32_t addr, uint16_t port);
int socks_connect(int s, const qx_sockaddr *name);
void socks_systemns(int on);
int SOCKS_mkargs(char *line, char **args);
int SOCKS_getquad(const char *text, uint32_t *addr);
int SOCKS_getaddr(const char *text, uint32_t *addr);
long SOCKS_getport(const char *text);
void SOCKS_freerules();
