// The terminal's own keys: what the arrow, PF, keypad and DEC function-key verbs send for
// the terminal type and the modes the host has set.
#include "term/verbs.h"

#include "cmd/settings.h"
#include "term/emulator.h"
#include "term/keys.h"
#include "term/ringbell.h"
#include "term/sender.h"

struct vtkeyrow {
    int verb;
    char final;               // after CSI, SS3 or (VT52) ESC
    char numeric;             // keypad keys in numeric mode, 0 none
};

// Arrows and PF keys.
static const vtkeyrow cursorkeys[] = {
    {K_UPARR, 'A', 0}, {K_DNARR, 'B', 0}, {K_RTARR, 'C', 0}, {K_LFARR, 'D', 0},
    {K_PF1, 'P', 0},   {K_PF2, 'Q', 0},   {K_PF3, 'R', 0},   {K_PF4, 'S', 0},
};

static const vtkeyrow keypadkeys[] = {
    {K_KP0, 'p', '0'},     {K_KP0 + 1, 'q', '1'}, {K_KP0 + 2, 'r', '2'},
    {K_KP0 + 3, 's', '3'}, {K_KP0 + 4, 't', '4'}, {K_KP0 + 5, 'u', '5'},
    {K_KP0 + 6, 'v', '6'}, {K_KP0 + 7, 'w', '7'}, {K_KP0 + 8, 'x', '8'},
    {K_KP0 + 9, 'y', '9'}, {K_KPCOMA, 'l', ','},   {K_KPMINUS, 'm', '-'},
    {K_KPDOT, 'n', '.'},   {K_KPENTER, 'M', '\r'},
};

struct deckeyrow {
    int verb;
    const char *text;
    int other;                // what the key sends on other terminal types, -1 nothing
};

static const deckeyrow deckeys[] = {
    {K_DECF6, "[17~", -1},     {K_DECF7, "[18~", -1},    {K_DECF8, "[19~", -1},
    {K_DECF9, "[20~", -1},     {K_DECF10, "[21~", -1},   {K_DECF11, "[23~", 27},
    {K_DECF12, "[24~", 8},     {K_DECF13, "[25~", 10},   {K_DECF14, "[26~", -1},
    {K_DECHELP, "[28~", -1},   {K_DECDO, "[29~", -1},    {K_DECF17, "[31~", -1},
    {K_DECF18, "[32~", -1},    {K_DECF19, "[33~", -1},   {K_DECF20, "[34~", -1},
    {K_DECFIND, "[1~", -1},    {K_DECINSERT, "[2~", -1}, {K_DECREMOVE, "[3~", -1},
    {K_DECSELECT, "[4~", -1},  {K_DECPREV, "[5~", -1},   {K_DECNEXT, "[6~", -1},
};

// VT52 mode alone has its own sequences; ANSI and the VT100 family send the ANSI ones.
static void sendseq(char intro, char final)
{
    char text[3] = {intro, final, '\0'};
    sendesc(intro ? text : text + 1);
}

int vtkey(int v)
{
    bool vt52 = tt_type == TT_VT52;
    for (const vtkeyrow &k : cursorkeys)
        if (k.verb == v) {
            bool pf = v >= K_PF1;
            if (vt52)
                sendseq(0, k.final);
            else
                sendseq(pf || arrowmode ? 'O' : '[', k.final);
            return 1;
        }
    for (const vtkeyrow &k : keypadkeys)
        if (k.verb == v) {
            if (!keypadmode)
                sendkey(k.numeric);      // Enter: CR, and LF after it in newline mode
            else
                sendseq(vt52 ? '?' : 'O', k.final);
            return 1;
        }
    for (const deckeyrow &k : deckeys)
        if (k.verb == v) {
            if (tt_type == TT_VT220)
                sendesc(k.text);
            else if (k.other >= 0)
                sendkey(k.other);
            else
                ringbell(2);
            return 1;
        }
    return 0;
}
