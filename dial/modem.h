#pragma once
// Modem kinds: the record of each kind, their names and the Telebit models.
//
//   modemp[kind - 1]     the record of kind 1..MDMKINDS
//   mdmnames/nmdmnames   the modem-name keywords (SET MODEM-DIALER, -m), in lookup order;
//                        the value is the kind 1..22 (0 direct), with Telebit feature bits
//   mdmname(kind)        the name printed for a kind: the first keyword of that value,
//                        "(unknown)" when none has it
//   tbmodels/NTBMODELS   Telebit model names by model number
//   dialcmdstr(kind)     the dial command format in force: DIAL-COMMAND, else the kind's; "" none
//   dialinitstr(kind)    the initialisation string in force: INIT-STRING, else the kind's; "" none
//   tbmodelname()        name of the Telebit model last found (an odd number counts as 0)
#include "cmd/parser.h"

enum {
    MDM_ATTDTDM = 1, MDM_ATTISN, MDM_ATTMODEM, MDM_V25BIS, MDM_CERMETEK, MDM_DF03,
    MDM_DF100, MDM_DF200, MDM_GDC, MDM_HAYES, MDM_PENRIL, MDM_RACAL, MDM_UNKNOWN,
    MDM_USR212, MDM_VENTEL, MDM_CONCORD, MDM_ATT7300, MDM_ROLM, MDM_MICROCOM,
    MDM_COURIER, MDM_TELEBIT, MDM_DT22
};
#define MDMKINDS 22

// Bits above the kind (the low 8 bits of a modem type).
#define MDM_KIND 0xFF
#define MDM_NUMERIC 0x100    // the modem answers with result digits (the dialer's copy only)
#define MDM_PEP 0x200
#define MDM_V32 0x400
#define MDM_V42 0x800
#define MDM_SLOW 0x1000      // 300/1200/2400
#define MDM_TBFEATURES (MDM_PEP | MDM_V32 | MDM_V42 | MDM_SLOW)

struct modemrec {
    int dial_time;           // seconds for a call before the number's length and pauses
    const char *pause_chars; // characters at which the modem pauses while dialing
    int pause_time;          // seconds added for each of them
    const char *wake_str;    // initialisation string
    int wake_rate;           // milliseconds between characters of wake_str and hup_str
    const char *wake_prompt; // awaited after wake_str
    const char *dmode_str;   // dial-mode command, sent before the dial command
    const char *dmode_prompt;// awaited after dmode_str
    const char *dial_str;    // dial command; %s stands for the number
    int dial_rate;           // milliseconds between characters of dmode_str and dial_str
    int esc_time;            // guard time before and after esc_str, milliseconds
    const char *esc_str;     // back to command state
    const char *hup_str;     // hang-up command
    int (*ok_fn)(int timo, int strict);   // reads the OK/ERROR answer, or none
};

#define NTBMODELS 11

extern const modemrec *const modemp[MDMKINDS];
extern const kwentry mdmnames[];
extern const int nmdmnames;
extern const char *const tbmodels[NTBMODELS];

const char *mdmname(int kind);
const char *dialcmdstr(int kind);
const char *dialinitstr(int kind);
const char *tbmodelname();
