#pragma once
// Settings and shared state: one plain global each, written by the SET
// commands and the command-line options, read directly by their users.
// Each group is kept by the module that uses it most.
#include <cstdint>
#include <cstdio>

#include "cmd/parser.h"

// --- command language ---

extern int success;          // result of the last command (IF SUCCESS / FAILURE)
extern int exitstatus;       // failure bits of the run: 1 fatal, 2 send, 4 receive, 8 remote
extern int bgset;            // -1 automatic, 0 foreground (-z), 1 background
extern int quiet;            // SET QUIET, -q
extern int cmdretry;         // SET COMMAND RETRY
extern int takeecho;         // SET TAKE ECHO
extern int macroecho;        // SET MACRO ECHO
extern int prioclass;        // SET PRIORITY class; 4 foreground server
extern int cmdmask;          // mask on every typed command character: 0x7F, or 0xFF for 8-bit (SET COMMAND BYTESIZE)
extern int inputdeftimeout;  // SET INPUT DEFAULT-TIMEOUT: seconds when INPUT gives none
extern int xmitprompt;       // SET TRANSMIT PROMPT: the host's prompt character, 0 none
extern int escchar;          // CONNECT-mode escape character (SET ESCAPE-CHARACTER)
extern int exitwarning;      // SET EXIT WARNING: ask before EXIT or a new connection closes an open one
extern int language;         // SET LANGUAGE: position in the language-rule table
extern int outputpace;       // SET OUTPUT PACING: milliseconds between OUTPUT characters
extern char *printfile;      // SET PRINTER: file or device (heap), NULL for PRN
extern int scriptecho;       // SET SCRIPT ECHO
extern int inputecho;        // SET INPUT ECHO: show what INPUT receives
extern int inputsilence;     // SET INPUT SILENCE: seconds of quiet before INPUT fails, 0 none
extern int xmitecho;         // SET TRANSMIT ECHO
#define XMITEOFLEN 52
extern char xmiteof[XMITEOFLEN];  // SET TRANSMIT EOF: sent after the file, "" none
extern int xmitfill;         // SET TRANSMIT FILL: sent for an empty line, 0 none
extern int xmitlf;           // SET TRANSMIT LINEFEED: the LF of a line end goes too
extern int xmitlocking;      // SET TRANSMIT LOCKING-SHIFT
extern int xmitpause;        // SET TRANSMIT PAUSE: milliseconds between lines or bytes
extern int srvdisplay;       // the transfer display in server mode (SET SERVER DISPLAY)
extern cmevalfn evalfn;      // the evaluator SET items pass to their fields; NULL with SET COMMAND QUOTING OFF


// --- line ---
#define TTNAMLEN 80
extern char ttname[TTNAMLEN];  // name of the line or host
extern int local;            // local mode (we are the terminal end)
extern int deflocal;         // local flag of the default line
extern int netconn;          // the open connection is a network one
extern int nettypesel;       // network type of SET HOST; 1 TCP/IP
extern int modemtype;        // modem kind; minus the network type on a network line
extern int slipshare;        // the port is shared with the SLIP driver
extern long speed;           // bits per second, -1 unknown
extern int parity;           // 0 none, or 'e' 'm' 'o' 's'
extern int duplex;           // 0 full, 1 half
extern int flow;             // flow control; 0 none
extern int handshake;        // turnaround handshake on
extern int handshakech;      // its character (XON)
extern int nb_adapter;       // NetBIOS adapter 0..3
extern int carrierwatch;     // SET CARRIER: 0 off, 1 on, 2 auto
extern int carriertimeout;   // seconds to wait for carrier at open (SET CARRIER ON n)
extern int ttyfd;            // handle of the open line, -1 none
extern int serialmdmtype;    // the serial modem kind kept while a network connection is open, -1 none
extern int serialduplex;     // the duplex kept while a TCP/IP connection forces full duplex, -1 none
extern int tbmodel;          // Telebit model found by the dialer, 0 none
#define NETLOCALNAMLEN 261
extern char netlocalname[NETLOCALNAMLEN];  // local named-pipe or NetBIOS name (SET NETWORK)
#define NBNAMELEN 17
extern char nbname[NBNAMELEN];  // local NetBIOS name, 16 characters padded with blanks; all blanks: none
extern int tn_duplex;        // SET TELNET ECHO: 1 local, 0 remote echo at the start of a session
extern char *tn_termtype;    // SET TELNET TERMINAL-TYPE (heap), NULL: the emulation's own name
extern int tn_binmode;       // SET TELNET BINARY-MODE: 0 refused, 1 accepted, 2 requested

// --- dialer ---
extern int dial_hangup;      // SET DIAL HANGUP: hang up before dialing
extern int dial_errcorr;     // SET DIAL ERROR-CORRECTION (COMPRESSION, MNP-ENABLE)
extern int dial_mdmhangup;   // SET DIAL MODEM-HANGUP: hang up by modem command
extern int dial_display;     // SET DIAL DISPLAY: show the modem's dialog
extern int dial_spdmatch;    // SET DIAL SPEED-MATCHING: follow the CONNECT speed
extern int dial_spoof;       // SET DIAL PALVEX-SPOOF
extern int dial_timeout;     // SET DIAL TIMEOUT: seconds, 0 automatic
extern char *dial_userinit;  // SET DIAL INIT-STRING (heap), NULL: the modem's own
extern char *dial_prefix;    // SET DIAL PREFIX (heap), NULL none
extern char *dial_usercmd;   // SET DIAL DIAL-COMMAND (heap, its first %s the number), NULL: the modem's own
extern char *dial_dirname;   // SET DIAL DIRECTORY (heap), NULL none
extern FILE *dial_dirfp;     // the dialing directory, open for reading; NULL none


// --- network ---
extern int tn_newline;       // SET TELNET NEWLINE-MODE NVT: after a CR 0 nothing, 1 NUL, 2 LF
extern int tn_binnewline;    // the same in binary mode (SET TELNET NEWLINE-MODE BINARY-MODE)
extern char tcpsrvaddr[64];  // address a TCP server listens on; empty: every address


// --- file transfer ---
extern const char *cmarg;    // main argument of the transfer (file, remote name)
extern const char *cmarg2;   // as-name
extern char **sendlist;      // files to send, NULL-ended
extern int nfils;            // count of sendlist, -1 for a wildcard in cmarg
extern int sndstdin;         // send standard input (-s -)
extern int rcvstdout;        // receive to standard output (-k)
extern int dispflag;         // show the transfer display for this transaction
extern int senddelay;        // seconds before the first packet in remote mode
extern int bctr;             // block check type asked for, 1..4 (4 = blank-free 2)
extern int bctu;             // block check type in use
extern int bctlen;           // its length in characters
extern short ctlpfx[256];    // 1 = the byte travels control-prefixed
extern int retrylimit;       // resends of one packet before giving up
extern int rptenable;        // repeat counts allowed
extern int myrptq;           // our repeat prefix
extern int rptq;             // the repeat prefix in use
extern int rptflg;           // repeat counts in use
extern int ebq;              // 8th-bit prefix
extern int ebqflg;           // 8th-bit prefixing in use
extern int ebqstate;         // the peer's QBIN: -1 not yet, 0 no, 1 'Y', 2 a prefix
extern int sq;               // our QBIN: 'Y' willing, '&' we need prefixing
extern int ctlq;             // the peer's control prefix
extern int myctlq;           // our control prefix
extern int eol;              // end of the packets we receive
extern int seol;             // end of the packets we send
extern int rstart;           // start of the packets we receive
extern int sstart;           // start of the packets we send
extern int mypadn;           // padding we ask for
extern int npad;             // padding we send
extern int mypadc;           // pad character we ask for
extern int padch;            // pad character we send
extern int rcvtimeout;       // time-out we ask the peer to use
extern int rtimo;            // our own time-out
extern int timint;           // the time-out in use
extern int stimo_user;       // the user fixed the send time-out
extern int pktpause;         // milliseconds between packets
extern int urpsiz;           // receive packet length asked for (long form)
extern int rpsiz;            // receive packet length of the normal form
extern int spsiz;            // send packet length in use
extern int spmax;            // its upper bound
extern int spsizuser;        // the user's send packet length
extern int longpktreq;       // the user fixed the send packet length
extern int wslotr;           // window slots asked for
extern int wslotn;           // window slots negotiated
extern int lpcapr;           // long packets asked for
extern int lpcapu;           // long packets in use
extern int swcapr;           // sliding windows asked for
extern int swcapu;           // sliding windows in use
extern int atcapr;           // attribute packets asked for
extern int atcapu;           // attribute packets in use
extern int rscapr;           // RESEND asked for
extern int rscapu;           // RESEND in use
extern int lscapr;           // locking shifts asked for
extern int lscapu;           // locking shifts in use (2 = forced by the user)
extern int srvtimeout;       // time-out while the server is idle
extern int tcharset;         // transfer character set
extern int fmask;            // file byte mask, 0x7F or 0xFF
#define DISPPARMLEN 100
#define FSPECLEN 300
extern int sndsrc;           // copy of nfils for the file list walk
extern int sndkind;          // 0 SEND/MAIL/MOVE, 1 MSEND/MMOVE, 2 RESEND, 3 PSEND
extern int64_t sendstart;    // PSEND starting byte
extern int movefiles;        // delete each file once sent (MOVE, MMOVE)
extern int sndmail;          // the files are mailed (MAIL)
extern int sndprint;         // the files are printed at the peer (REMOTE PRINT)
extern char dispparm[DISPPARMLEN];  // MAIL address, REMOTE PRINT options
extern char fspec[FSPECLEN]; // file specification shown by the display
extern int epktreq;          // the next packet is an E packet (E-PACKET)
extern int attr_type_in, attr_type_out;       // SET ATTRIBUTES: each group accepted / sent
extern int attr_date_in, attr_date_out;
extern int attr_len_in, attr_len_out;
extern int attr_blk_in, attr_blk_out;
extern int attr_enc_in, attr_enc_out;
extern int attr_disp_in, attr_disp_out;
extern int attr_sysid_in, attr_sysid_out;
extern int attr_sysinfo_in, attr_sysinfo_out;
extern int unkcskeep;        // keep a file whose transfer character set is unknown
extern int dispstyle;        // SET FILE DISPLAY: 0 none, 1 serial, 2 fullscreen, 3 crt
extern int xferthermo;       // the fullscreen form has a percent bar
extern int fnconv;           // file names converted to their common form
extern int keepincomplete;   // keep a partly received file (SET INCOMPLETE)
extern int fnspath;          // outgoing names lose disk and directories (SET SEND PATHNAMES OFF)
extern int rcvpaths;         // incoming names lose disk and directories (SET RECEIVE PATHNAMES OFF)
extern int en_cwd;           // server functions (ENABLE, DISABLE): CD and PWD, names with directories
extern int en_cop;           // REMOTE COPY
extern int en_del;           // REMOTE DELETE
extern int en_dir;           // REMOTE DIRECTORY
extern int en_fin;           // FINISH
extern int en_get;           // GET
extern int en_hos;           // REMOTE HOST
extern int en_ren;           // REMOTE RENAME
extern int en_sen;           // SEND to the server
extern int en_set;           // REMOTE SET
extern int en_spa;           // REMOTE SPACE
extern int en_typ;           // REMOTE TYPE
extern int en_who;           // REMOTE WHO
extern int en_bye;           // BYE
extern int en_asg;           // REMOTE ASSIGN
extern int en_que;           // REMOTE QUERY


// --- files ---
extern int binary;           // file type; 0 text
extern int fncact;           // file collision action; 1 overwrite, 2 backup
extern int filewarning;      // SET FILE WARNING
extern int fcharset;         // file character set
extern int fblksiz;          // REMOTE SET 311..315: block size, record length, format,
extern int frecl;            //   carriage control and organisation of received files
extern int frecfm;
extern int fcctl;
extern int forg;

extern int lblfeatures;     // labeled-file features restored: 1 read-only, 2 hidden, 4 system, 0x20 archived, 0x40 EAs


// --- terminal ---
extern int termcslocal;      // the terminal's local character set
extern int termcsremote;     // the host's character set (SET TERMINAL CHARACTER-SET)
extern int tt_type;          // emulation: 1 VT52, 2 ANSI, 3 VT100, 4 VT102, 5 VT220
extern int tt_bytemask;      // 0x7F or 0xFF on terminal characters (SET TERMINAL BYTESIZE)
extern int termlockshift;    // SET TERMINAL LOCKING-SHIFT: SO/SI in 7-bit sessions
extern int termnlmode;       // SET TERMINAL NEWLINE-MODE: CR typed sends CR LF
extern int termcrdisp;       // SET TERMINAL CR-DISPLAY: a received CR shows as CR LF
extern int termdebug;        // SET TERMINAL DEBUG, SET DEBUG SESSION: controls shown, not acted on
extern int colorterm;        // PC attribute bytes, background x 16 + foreground: terminal text,
extern int colorunder;       //   underlined text, status line, help screens,
extern int colorstatus;      //   mark-mode selection; colorborder is one colour
extern int colorhelp;
extern int colorselect;
extern int colorborder;
extern int cursortype;       // 0 underline, 1 half, 2 full
extern int arrowmode;        // 1 application cursor keys, 0 cursor
extern int keypadmode;       // 1 application keypad, 0 numeric
extern int tt_wrap;          // autowrap at the right margin
extern int tt_scrollback;    // lines of the virtual screen's ring
extern int answerback;       // the answerback message is sent on ENQ
extern int tt_roll;          // scrollback mode: 1 insert (new lines return to the bottom), 0 overwrite
extern int tt_ctstmo;        // seconds CTS may stay off before a CONNECT write gives up
extern int outpacing;        // milliseconds between characters sent during CONNECT
extern int tt_mouse;         // the mouse is used during CONNECT
extern int tt_hostprint;     // the host's print controls may start printing (SET TERMINAL HOST-PRINT)
extern int tt_rows;          // terminal screen height without the status line, -1 unknown
extern int tt_cols;          // its width, -1 unknown
extern int vscrn_resize;     // the virtual screen is resized at the next CONNECT
extern int vscrninited;      // 0: the next CONNECT sets the screen up again (colours, size)
extern int scrupdset;        // SET TERMINAL SCREEN-UPDATE: 0 fast, 1 smooth
extern int scrupdmode;       // the update mode now in use
extern int tt_updfreq;       // milliseconds between fast screen updates
extern int fontcp;           // code page of the full-screen font, 0 none

// The character-set slots G0..G3 of the terminal.
struct gset {
    unsigned char set;       // file set 0..34, 253 DEC special graphics, 254 transparent, 255 unknown
    unsigned char dflt_set;
    unsigned char is96;      // 96-character set
    unsigned char dflt_is96;
    int c1;                  // 0x80..0x9F are C1 controls in this set
    int dflt_c1;
    int (*rx1)(int c);       // received: the slot's set into the transfer set,
    int (*rx2)(int c);       //   then into the local set
    int (*tx1)(int c);       // typed: the local set into the transfer set,
    int (*tx2)(int c);       //   then into the slot's set
    int pending;             // the four functions must be computed before use
};
extern gset gsets[4];
extern int gsetgl;           // the slot GL invokes
extern int gsetgr;           // the slot GR invokes
extern int gsetcur;          // the slot applied to the character in hand
extern int singleshift;      // 2 or 3 after SS2 / SS3, -1 none
extern int tt_bell;          // SET BELL: 0 none, 1 audible, 2 visible, 5 system sounds
extern int apc_setting;      // SET TERMINAL APC: 0 off, 1 on, 2 unchecked
extern int apc_running;      // a host-sent application program command is collected or runs



// --- initial values ---
void setdefaults();          // every setting above back to its value at program start
