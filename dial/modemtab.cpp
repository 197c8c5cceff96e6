// The modem kinds: their records, names and Telebit models.
#include "dial/modem.h"

#include "cmd/settings.h"
#include "dial/replies.h"

// A hexadecimal escape runs on over hex digits, so a string that goes on
// with one is split after the escape.
static const modemrec attdtdm = {20, "", 0, "", 0, "", "", "", "%s\r", 0, 0, "", "", nullptr};
// The four returns go out 900 milliseconds apart, and genericinit then waits for "DIAL".
static const modemrec attisn = {30, "", 0, "\r\r\r\r", 900, "DIAL", "", "", "%s\r", 0, 0, "", "", nullptr};
static const modemrec attmodem = {20, ",", 2, "+", 0, "", "", "", "at%s\r", 0, 0, "", "", nullptr};
// Both pause characters cost ten seconds: "0:5551234" waits 40 + 9 + 10, so 59.
static const modemrec v25bis = {40, ",:", 10, "", 200, "VAL", "", "", "CRN%s\r", 200, 0, "", "", nullptr};
// The pause letters add 0 seconds, so they count only as part of the number's length.
static const modemrec cermetek = {20, "BbPpTt", 0, "  XY\x0eR\r", 200, "", "", "", "\x0e" "D '%s'\r", 200,
                                  0, "", "", nullptr};
// The number goes out bare, with no return after it; df100 ends it with "#" instead.
static const modemrec df03 = {27, "=", 15, "\x01\x02", 0, "", "", "", "%s", 0, 0, "", "", nullptr};
static const modemrec df100 = {30, "=", 15, "\x01", 0, "", "", "", "%s#", 0, 0, "", "", nullptr};
static const modemrec df200 = {30, "=W", 15, "\x02", 0, "", "", "", "   d %s\r", 0, 0, "", "", nullptr};
static const modemrec gdc = {32, "%", 3, "\r\r", 500, "$", "D\r", ":", "T%s\r", 0, 0, "", "", nullptr};
// atinit has its own copy of this initialisation string and does not read the one here, which
// dialinitstr hands out. A change must be made in both places.
static const modemrec hayes = {35, ",", 2, "ATQ0S2=43\r", 0, "", "", "", "ATD%s\r", 0, 1100, "+++",
                               "ATQ0H0\r", getok};
static const modemrec penril = {50, "", 0, "\r\r", 300, ">", "k\r", ":", "%s\r", 0, 0, "", "", nullptr};
// It has hang-up strings but no ok_fn, so mdmhup cannot tell whether the command was obeyed.
static const modemrec racal = {35, "Kk", 5, "\x05\r", 50, "*", "D\r", "?", "%s\r", 0, 1100, "\x03\x04",
                               "\x05", nullptr};
// No initialisation and no prompt: only the number and a return are sent, unless the user has set
// other strings.
static const modemrec unknown = {30, "", 0, "", 0, "", "", "", "%s\r", 0, 0, "", "", nullptr};
// Looks like hayes but is initialised by genericinit, which does use this string and waits for
// "OK\r".
static const modemrec usr212 = {30, ",", 2, "ATQ0S2=43\r", 0, "OK\r", "", "", "ATTD%s\r", 0, 1100, "+++",
                                "ATQ0H0\r", getok};
static const modemrec ventel = {20, "%", 5, "\r\r\r", 300, "$", "K\r", "Number to call: ", "%s\r", 0, 0, "",
                                "", nullptr};
static const modemrec concord = {35, ",", 2, "\r\r", 20, "CDS >", "", "", "<D M%s\r>", 0, 0, "", "", nullptr};
static const modemrec att7300 = {30, "", 0, "", 0, "", "", "", "%s\r", 0, 0, "", "", nullptr};
static const modemrec rolm = {60, "", 0, "\r\r", 5, "MODIFY?", "", "", "CALL %s\r", 0, 0, "", "", nullptr};
static const modemrec microcom = {35, ",!@", 3, "\r", 100, "!", "", "", "!d%s\r", 0, 0, "", "", nullptr};
// As with hayes, atinit holds a second copy of the string.
static const modemrec courier = {35, ",", 2, "ATQ0S2=43X4&M4\r", 0, "OK\r", "", "", "ATD%s\r", 0, 1100, "+++",
                                 "ATQ0H0\r", getok};
// The "I" at the end makes the modem identify itself, and tbinit looks for the product code in
// that answer. Without it the model would stay unknown.
static const modemrec telebit = {60, ",", 2, "\x11" "AAAAATQ0X1S12=50 S2=43 I\r", 100, "OK\r", "", "",
                                 "ATD%s\r", 80, 1100, "+++", "ATQ0H0\r", getok};
static const modemrec dt22 = {40, ",:", 10, "HUP\r", 200, "VAL", "", "", "CRN%s\r", 200, 1100, "+++",
                              "HUP\r", getok};

// The order must follow the enum in modem.h, since a kind is looked up at index kind - 1: telebit
// is kind 21 at index 20. A record out of place would drive the wrong modem.
const modemrec *const modemp[MDMKINDS] = {
    &attdtdm, &attisn, &attmodem, &v25bis, &cermetek, &df03, &df100, &df200,
    &gdc, &hayes, &penril, &racal, &unknown, &usr212, &ventel, &concord,
    &att7300, &rolm, &microcom, &courier, &telebit, &dt22,
};

// Names sharing a value are aliases, and the first of them is the one printed: kind 20 shows as
// "courier", not "sportster". The entries are alphabetical, so a new alias placed earlier changes
// the printed name.
const kwentry mdmnames[] = {
    {"attdtdm", MDM_ATTDTDM, 0},
    {"attisn", MDM_ATTISN, 0},
    {"attmodem", MDM_ATTMODEM, 0},
    {"att7300", MDM_ATT7300, 0},
    {"ccitt-v25bis", MDM_V25BIS, 0},
    {"cermetek", MDM_CERMETEK, 0},
    {"concord", MDM_CONCORD, 0},
    {"courier", MDM_COURIER, 0},
    {"df03-ac", MDM_DF03, 0},
    {"df100-series", MDM_DF100, 0},
    {"df200-series", MDM_DF200, 0},
    {"digitel-dt22", MDM_DT22, 0},
    {"direct", 0, KW_HIDDEN},
    {"gdc-212a/ed", MDM_GDC, 0},
    {"gendatacomm", MDM_GDC, KW_HIDDEN},
    {"hayes", MDM_HAYES, 0},
    {"hst-courier", MDM_COURIER, KW_HIDDEN},
    {"itu-t-v25bis", MDM_V25BIS, KW_HIDDEN},
    {"microcom", MDM_MICROCOM, 0},
    {"none", 0, 0},
    {"penril", MDM_PENRIL, 0},
    {"pep-telebit", MDM_TELEBIT | MDM_PEP, 0},
    {"racalvadic", MDM_RACAL, 0},
    {"rolm", MDM_ROLM, 0},
    {"slow-telebit", MDM_TELEBIT | MDM_SLOW, 0},
    {"sportster", MDM_COURIER, 0},
    {"telebit", MDM_TELEBIT, 0},
    {"unknown", MDM_UNKNOWN, 0},
    {"usrobotics-212a", MDM_USR212, 0},
    {"v32-telebit", MDM_TELEBIT | MDM_V32, 0},
    {"v42-telebit", MDM_TELEBIT | MDM_V42, 0},
    {"ventel", MDM_VENTEL, 0},
};
const int nmdmnames = sizeof mdmnames / sizeof mdmnames[0];

// Indexed by the model numbers of the dialer's code table: code 972 is model 7, "T2500".
const char *const tbmodels[NTBMODELS] = {
    "Unknown", "TrailBlazer", "TrailBlazer-Plus", "T1000", "T1500", "T1600",
    "T2000", "T2500", "T3000", "Qblazer", "WorldBlazer",
};

// Values are compared whole, so the kind must come without feature bits. Kind 21 passes over
// "pep-telebit", whose value is 0x215, and finds "telebit".
const char *mdmname(int kind)
{
    for (int i = 0; i < nmdmnames; i++)
        if (mdmnames[i].value == kind)
            return mdmnames[i].keyword;
    return "(unknown)";
}

const char *dialcmdstr(int kind)
{
    // The user's command wins for every kind, even one out of range; the range test guards the
    // table only.
    if (dial_usercmd)
        return dial_usercmd;
    return kind >= 1 && kind <= MDMKINDS ? modemp[kind - 1]->dial_str : "";
}

const char *dialinitstr(int kind)
{
    if (dial_userinit)
        return dial_userinit;
    return kind >= 1 && kind <= MDMKINDS ? modemp[kind - 1]->wake_str : "";
}

const char *tbmodelname()
{
    // The number is corrected in the global itself, so later readers of tbmodel see 0 as well.
    if (tbmodel < 0 || tbmodel >= NTBMODELS)
        tbmodel = 0;
    return tbmodels[tbmodel];
}
