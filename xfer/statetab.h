#pragma once
// The protocol's state table: for each state and event character (column =
// character - 32) the action to run.
//
//   statetab[state][c - 32]   the action for event c in state
//   stateother[state]         the action for a packet whose type no cell names
enum { NPSTATES = 15, NPEVENTS = 96 };

// The actions, under the numbers the protocol gives them (the debug log and
// the server's generic commands know them by number). PA_NOTHING and
// PA_NONE run nothing: the next event is taken.
enum pact : unsigned char {
    PA_NOTHING = 0,
    // the start letters
    PA_SEND = 1, PA_RECEIVE = 2, PA_GET = 3, PA_HOST = 4, PA_PEERCMD = 5, PA_GENERIC = 6,
    PA_SERVE = 7, PA_CANCEL = 8,
    // the I exchange and the server's command packets
    PA_SINITRCVD = 9, PA_INITACKED = 10, PA_INITREFUSED = 11, PA_REQAGAIN = 12,
    PA_INITINFO = 13, PA_SRVGET = 14, PA_SRVGENERIC = 15, PA_SRVHOST = 16, PA_SRVQUIT = 17,
    PA_SRVNAK = 18, PA_SRVOTHER = 19,
    // the server's generic commands, by letter
    PA_GCWD = 20, PA_GPWD = 21, PA_GDIR = 22, PA_GDELETE = 23, PA_GFINISH = 24, PA_GBYE = 25,
    PA_GHELP = 26, PA_GRENAME = 27, PA_GCOPY = 28, PA_GSET = 29, PA_GTYPE = 30, PA_GSPACE = 31,
    PA_GWHO = 32, PA_GQUERY = 33, PA_GQUIT = 34, PA_GUNKNOWN = 35,
    // receiving, and the client's answers
    PA_REPLYACK = 36, PA_FILEHDR = 37, PA_TEXTHDR = 38, PA_ATTRS = 39, PA_FIRSTDATA = 40,
    PA_EOT = 41, PA_DATA = 42, PA_EMPTYFILE = 43, PA_EOF = 44,
    // sending
    PA_SINITACKED = 45, PA_REQREPEATED_R = 46, PA_REQREPEATED_G = 47, PA_REQREPEATED_C = 48,
    PA_HDRACKED = 49, PA_ATTRACKED = 50, PA_DATAACKED = 51, PA_EOFACKED = 52, PA_EOTACKED = 53,
    // the end of a transaction
    PA_ERROR = 54, PA_INTERRUPTED = 55, PA_UNEXPECTED = 56,
    PA_NONE = 255
};
constexpr int NPACTIONS = 56;   // actions 1..56

extern const pact (&statetab)[NPSTATES][NPEVENTS];
extern const pact (&stateother)[NPSTATES];
