// The state table, written as the rows the protocol defines: the start
// letters and the error and interrupt events common to every row, then each
// state's own cells, then the action for every other event.
#include "xfer/statetab.h"

namespace {

struct cell {
    char ev;
    unsigned char act;
};

struct row {
    unsigned char other;   // every event no cell names
    unsigned char blank;   // column 0: space, and events outside 32..127
    unsigned char e;       // E packet; 0 takes `other`
    unsigned char q;       // the interrupt event
    cell cells[16];        // the state's own cells, ended by ev 0
};

constexpr cell startcells[] = {
    {'s', 1}, {'v', 2}, {'r', 3}, {'c', 4}, {'k', 5}, {'g', 6}, {'x', 7}, {'a', 8},
};

constexpr row rows[NPSTATES] = {
    /* 0 PS_IDLE */ {56, PA_NONE, 54, 55, {}},
    /* 1 PS_INIT_SENT */ {56, PA_NONE, 11, 55, {{'Y', 10}}},
    /* 2 PS_RECV_FILE */ {56, PA_NONE, 54, 55, {{'F', 37}, {'X', 38}, {'B', 41}}},
    /* 3 PS_RECV_ATTR */ {56, PA_NONE, 54, 55, {{'A', 39}, {'D', 40}, {'Z', 43}}},
    /* 4 PS_RECV_DATA */ {56, PA_NONE, 54, 55, {{'D', 42}, {'Z', 44}}},
    /* 5 PS_SEND_INIT */ {56, PA_NONE, 54, 55, {{'Y', 45}, {'R', 46}, {'G', 47}, {'C', 48}}},
    /* 6 PS_SEND_FILE */ {56, PA_NONE, 54, 55, {{'Y', 49}}},
    /* 7 PS_SEND_ATTR */ {56, PA_NONE, 54, 55, {{'Y', 50}}},
    /* 8 PS_SEND_DATA */ {56, PA_NONE, 54, 55, {{'Y', 51}}},
    /* 9 PS_SEND_EOF */ {56, PA_NONE, 54, 55, {{'Y', 52}}},
    /* 10 PS_SEND_EOT */ {56, PA_NONE, 54, 55, {{'Y', 53}}},
    /* 11 PS_SERVER */
    {19, PA_NONE, 0, 17, {{'I', 13}, {'S', 9}, {'R', 14}, {'G', 15}, {'C', 16}, {'N', 18}}},
    /* 12 PS_GENERIC */
    {35, PA_NONE, 23, 34, {{'A', 21}, {'C', 20}, {'D', 22}, {'F', 24}, {'H', 26}, {'K', 28},
                           {'L', 25}, {'R', 27}, {'S', 29}, {'T', 30}, {'U', 31}, {'V', 33},
                           {'W', 32}}},
    /* 13 PS_RECV_INIT */ {56, PA_NONE, 54, 55, {{'I', 13}, {'S', 9}, {'Y', 12}}},
    /* 14 PS_REPLY */ {56, 0, 54, 55, {{'S', 9}, {'Y', 36}, {'X', 38}, {'F', 37}}},
};

struct table {
    unsigned char t[NPSTATES][NPEVENTS];
    unsigned char other[NPSTATES];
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
        tb.t[s]['E' - 32] = r.e ? r.e : r.other;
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

const unsigned char (&statetab)[NPSTATES][NPEVENTS] = built.t;
const unsigned char (&stateother)[NPSTATES] = built.other;
