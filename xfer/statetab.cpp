// The state table, written as the rows the protocol defines: the start
// letters and the error and interrupt events common to every row, then each
// state's own cells, then the action for every other event.
#include "xfer/statetab.h"

namespace {

struct cell {
    char ev;
    pact act;
};

struct row {
    pact other;            // every event no cell names
    pact blank;            // column 0: space, and events outside 32..127
    pact e;                // an E packet
    pact q;                // the interrupt event
    cell cells[16];        // the state's own cells, ended by ev 0
};

constexpr cell startcells[] = {
    {'s', PA_SEND}, {'v', PA_RECEIVE}, {'r', PA_GET},   {'c', PA_HOST},
    {'k', PA_PEERCMD}, {'g', PA_GENERIC}, {'x', PA_SERVE}, {'a', PA_CANCEL},
};

// Rows that end a transaction on an E packet or the interrupt event.
constexpr pact U = PA_UNEXPECTED, N = PA_NONE, E = PA_ERROR, Q = PA_INTERRUPTED;

constexpr row rows[NPSTATES] = {
    /* 0 PS_IDLE */ {U, N, E, Q, {}},
    /* 1 PS_INIT_SENT */ {U, N, PA_INITREFUSED, Q, {{'Y', PA_INITACKED}}},
    /* 2 PS_RECV_FILE */ {U, N, E, Q, {{'F', PA_FILEHDR}, {'X', PA_TEXTHDR}, {'B', PA_EOT}}},
    /* 3 PS_RECV_ATTR */ {U, N, E, Q, {{'A', PA_ATTRS}, {'D', PA_FIRSTDATA}, {'Z', PA_EMPTYFILE}}},
    /* 4 PS_RECV_DATA */ {U, N, E, Q, {{'D', PA_DATA}, {'Z', PA_EOF}}},
    /* 5 PS_SEND_INIT */
    {U, N, E, Q,
     {{'Y', PA_SINITACKED}, {'R', PA_REQREPEATED_R}, {'G', PA_REQREPEATED_G},
      {'C', PA_REQREPEATED_C}}},
    /* 6 PS_SEND_FILE */ {U, N, E, Q, {{'Y', PA_HDRACKED}}},
    /* 7 PS_SEND_ATTR */ {U, N, E, Q, {{'Y', PA_ATTRACKED}}},
    /* 8 PS_SEND_DATA */ {U, N, E, Q, {{'Y', PA_DATAACKED}}},
    /* 9 PS_SEND_EOF */ {U, N, E, Q, {{'Y', PA_EOFACKED}}},
    /* 10 PS_SEND_EOT */ {U, N, E, Q, {{'Y', PA_EOTACKED}}},
    /* 11 PS_SERVER: an E packet is dropped like any stray packet */
    {PA_SRVOTHER, N, PA_SRVOTHER, PA_SRVQUIT,
     {{'I', PA_INITINFO}, {'S', PA_SINITRCVD}, {'R', PA_SRVGET}, {'G', PA_SRVGENERIC},
      {'C', PA_SRVHOST}, {'N', PA_SRVNAK}}},
    /* 12 PS_GENERIC: E is DELETE here */
    {PA_GUNKNOWN, N, PA_GDELETE, PA_GQUIT,
     {{'A', PA_GPWD}, {'C', PA_GCWD}, {'D', PA_GDIR}, {'F', PA_GFINISH}, {'H', PA_GHELP},
      {'K', PA_GCOPY}, {'L', PA_GBYE}, {'R', PA_GRENAME}, {'S', PA_GSET}, {'T', PA_GTYPE},
      {'U', PA_GSPACE}, {'V', PA_GQUERY}, {'W', PA_GWHO}}},
    /* 13 PS_RECV_INIT */
    {U, N, E, Q, {{'I', PA_INITINFO}, {'S', PA_SINITRCVD}, {'Y', PA_REQAGAIN}}},
    /* 14 PS_REPLY */
    {U, PA_NOTHING, E, Q,
     {{'S', PA_SINITRCVD}, {'Y', PA_REPLYACK}, {'X', PA_TEXTHDR}, {'F', PA_FILEHDR}}},
};

struct table {
    pact t[NPSTATES][NPEVENTS];
    pact other[NPSTATES];
};

constexpr table build()
{
    table tb{};
    for (int s = 0; s < NPSTATES; s++) {
        const row &r = rows[s];
        for (int c = 1; c < NPEVENTS; c++)
            tb.t[s][c] = r.other;
        tb.t[s][0] = r.blank;
        for (const cell &k : startcells)
            tb.t[s][k.ev - 32] = k.act;
        tb.t[s]['q' - 32] = r.q;
        tb.t[s]['E' - 32] = r.e;
        for (const cell &k : r.cells) {
            if (!k.ev)
                break;
            tb.t[s][k.ev - 32] = k.act;
        }
        tb.other[s] = r.other;
    }
    return tb;
}

constexpr table built = build();

}

const pact (&statetab)[NPSTATES][NPEVENTS] = built.t;
const pact (&stateother)[NPSTATES] = built.other;
