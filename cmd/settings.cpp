/*
 * Defines the global settings with their starting values and can put those values back. The table
 * keptsettings holds the address and size of each setting to restore. Before main runs, the
 * initializer of taken copies them one after another into the buffer initial, and setdefaults
 * later walks the same table and copies them back. A new setting therefore needs its definition
 * here, its declaration in the header and a KEEP entry; without the entry it simply keeps its
 * current value through setdefaults.
 */
#include "cmd/settings.h"

#include <cstring>

#include "cmd/xxstring.h"

// --- command language ---

int success = 1;
// Not in keptsettings, so the failure bits gathered during the run survive a return to the
// defaults.
int exitstatus = 0;
int bgset = -1;
int quiet = 0;
int cmdretry = 1;
int takeecho = 0;
int macroecho = 0;
// The number of foreground-server in prtytab, the same keyword SET PRIORITY offers as its default.
int prioclass = 4;
int cmdmask = 0x7F;
int inputdeftimeout = 1;
int xmitprompt = 10;
// ASCII 29, typed as Ctrl-].
int escchar = 29;
int exitwarning = 0;
int language = 0;
int outputpace = 0;
char *printfile = nullptr;
int scriptecho = 1;
int inputecho = 1;
int inputsilence = 0;
int xmitecho = 1;
char xmiteof[XMITEOFLEN] = "";
int xmitfill = 0;
int xmitlf = 0;
int xmitlocking = 0;
int xmitpause = 0;
int srvdisplay = 0;
// Held as a pointer so that evaluation can be switched for all SET fields in one place. It is
// among the kept settings, so setdefaults brings xxstring back.
cmevalfn evalfn = xxstring;


// --- line ---
char ttname[TTNAMLEN] = "com1";
int local = 1;
int deflocal = 1;
int netconn = 0;
int nettypesel = 1;
int modemtype = 0;
int slipshare = 0;
long speed = -1;
int parity = 0;
int duplex = 0;
int flow = 0;
int handshake = 0;
int handshakech = 17;
int nb_adapter = 0;
int carrierwatch = 2;
int carriertimeout = 0;
int ttyfd = -1;
int serialmdmtype = -1;
int serialduplex = -1;
int tbmodel = 0;
char netlocalname[NETLOCALNAMLEN] = "";
// Sixteen blanks and the NUL fill the 17 bytes exactly; a shorter name has to stay padded to keep
// that form.
char nbname[NBNAMELEN] = "                ";
int tn_duplex = 1;
char *tn_termtype = nullptr;
int tn_binmode = 0;


// --- dialer ---
int dial_hangup = 1;
int dial_errcorr = 1;
int dial_mdmhangup = 1;
int dial_display = 0;
int dial_spdmatch = 0;
int dial_spoof = 0;
int dial_timeout = 0;
char *dial_userinit = nullptr;
char *dial_prefix = nullptr;
char *dial_usercmd = nullptr;
char *dial_dirname = nullptr;
FILE *dial_dirfp = nullptr;


// --- network ---
int tn_newline = 2;
int tn_binnewline = 0;
char tcpsrvaddr[64] = "";


// --- file transfer ---
const char *cmarg = "";
const char *cmarg2 = "";
char **sendlist = nullptr;
int nfils = 0;
int sndstdin = 0;
int rcvstdout = 0;
int dispflag = 0;
int senddelay = 5;
int urpsiz = 90;
int rpsiz = 90;
int wslotr = 1;
int swcapr = 1;

#define CP16 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1
#define CZ16 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
#define CZ15 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0

int bctr = 1;
int bctu = 1;
int bctlen = 1;
// Each row makes 128 entries: 32 ones, five times 16 zeros, 15 zeros and a final one, 32 + 80 + 15
// + 1. The upper half repeats the lower, so byte 141 is prefixed just as 13 is.
short ctlpfx[256] = {
    CP16, CP16, CZ16, CZ16, CZ16, CZ16, CZ16, CZ15, 1,   // 0-31 and 127
    CP16, CP16, CZ16, CZ16, CZ16, CZ16, CZ16, CZ15, 1,   // 128-159 and 255
};
#undef CP16
#undef CZ16
#undef CZ15
int retrylimit = 10;
int rptenable = 1;
int myrptq = '~';
int rptq = '~';
int rptflg = 0;
int ebq = '&';
int ebqflg = 0;
int ebqstate = -1;
int sq = 'Y';
int ctlq = '#';
int myctlq = '#';
int eol = 13;
int seol = 13;
int rstart = 1;
int sstart = 1;
int mypadn = 0;
int npad = 0;
int mypadc = 0;
int padch = 0;
int rcvtimeout = 10;
int rtimo = 7;
int timint = 7;
int stimo_user = 0;
int pktpause = 0;
int spsiz = 90;
int spmax = 90;
int spsizuser = 90;
int longpktreq = 0;
int wslotn = 1;
int lpcapr = 1;
int lpcapu = 0;
int swcapu = 0;
int atcapr = 1;
int atcapu = 0;
int rscapr = 1;
int rscapu = 0;
int lscapr = 1;
int lscapu = 0;
int srvtimeout = 0;
int tcharset = 0;
int fmask = 0xFF;
int sndsrc = 0;
int sndkind = 0;
int64_t sendstart = 0;
int movefiles = 0;
int sndmail = 0;
int sndprint = 0;
// No initializer is needed: static storage starts as zeros, so this and fspec begin as empty
// strings, and that is what the snapshot records.
char dispparm[DISPPARMLEN];
char fspec[FSPECLEN];
int epktreq = 0;
int attr_type_in = 1, attr_type_out = 1;
int attr_date_in = 1, attr_date_out = 1;
int attr_len_in = 1, attr_len_out = 1;
int attr_blk_in = 1, attr_blk_out = 1;
int attr_enc_in = 1, attr_enc_out = 1;
int attr_disp_in = 1, attr_disp_out = 1;
int attr_sysid_in = 1, attr_sysid_out = 1;
int attr_sysinfo_in = 1, attr_sysinfo_out = 1;
int unkcskeep = 1;
int dispstyle = 1;
int xferthermo = 1;
int fnconv = 1;
int keepincomplete = 1;
int fnspath = 0;
int rcvpaths = 0;
int en_cwd = 1;
int en_cop = 1;
int en_del = 1;
int en_dir = 1;
int en_fin = 1;
int en_get = 1;
int en_hos = 1;
int en_ren = 1;
int en_sen = 1;
int en_set = 1;
int en_spa = 1;
int en_typ = 1;
int en_who = 1;
int en_bye = 1;
int en_asg = 1;
int en_que = 1;


// --- files ---
int binary = 0;
int fncact = 2;
int filewarning = 0;
int fcharset = 0;
int fblksiz = 0;
int frecl = 0;
int frecfm = 0;
int fcctl = 0;
int forg = 0;

// 0x47 is 1 + 2 + 4 + 0x40: read-only, hidden, system and extended attributes are restored, while
// the archived bit 0x20 is left out.
int lblfeatures = 0x47;


// --- terminal ---
int termcslocal = 0;
int termcsremote = 0;
int tt_type = 5;
int tt_bytemask = 0xFF;
int termlockshift = 0;
int termnlmode = 0;
int termcrdisp = 0;
int termdebug = 0;
// Background 3 and foreground 0, black on cyan, the pair SET TERMINAL COLOR offers as its
// defaults. Likewise 0x47 is light gray on red and 0x71 blue on light gray.
int colorterm = 0x30;
int colorunder = 0x47;
int colorstatus = 0x71;
int colorhelp = 0x71;
int colorselect = 0x71;
int colorborder = 0;
int cursortype = 0;
int arrowmode = 0;
int keypadmode = 0;
int tt_wrap = 1;
int tt_scrollback = 2000;
int answerback = 0;
int tt_roll = 1;
int tt_ctstmo = 5;
int outpacing = 0;
int tt_mouse = 1;
int tt_hostprint = 1;
int tt_rows = 24;
int tt_cols = 80;
int vscrn_resize = 0;
int vscrninited = 0;
int scrupdset = 0;
int scrupdmode = 0;
int tt_updfreq = 100;
// While this is 0, setcharset takes the system's code page to choose its default local set.
int fontcp = 0;

// G0 starts with the 94-character set 0 and the others with the 96-character set 14. pending is 1
// throughout, because the null functions must be computed before a slot is used.
gset gsets[4] = {
    {0, 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr, 1},
    {14, 14, 1, 1, 1, 1, nullptr, nullptr, nullptr, nullptr, 1},
    {14, 14, 1, 1, 1, 1, nullptr, nullptr, nullptr, nullptr, 1},
    {14, 14, 1, 1, 1, 1, nullptr, nullptr, nullptr, nullptr, 1},
};
int gsetgl = 0;
int gsetgr = 1;
int gsetcur = 0;
int singleshift = -1;
int tt_bell = 1;
int apc_setting = 0;
int apc_running = 0;



// --- initial values ---
// Every setting above as the program starts (shared state such as success,
// the open line's handle, the open dialing directory and the send list is
// not a setting), so that setdefaults can put them all back.
namespace {

// Address and byte count are enough, because saving and restoring are plain memory copies. The
// type is lost, so an entry must be something that can be copied bytewise, as numbers, arrays and
// pointers can.
struct kept {
    void *var;
    unsigned size;
};

// sizeof is applied to the variable itself, so an array is kept whole: xmiteof counts 52 bytes.
// For a pointer such as printfile it is the pointer that is kept, not the text behind it.
#define KEEP(v) {&v, sizeof v}
constexpr kept keptsettings[] = {
    KEEP(bgset), KEEP(quiet), KEEP(cmdretry), KEEP(takeecho), KEEP(macroecho), KEEP(prioclass),
    KEEP(cmdmask), KEEP(inputdeftimeout), KEEP(xmitprompt), KEEP(escchar), KEEP(exitwarning),
    KEEP(language), KEEP(outputpace), KEEP(printfile), KEEP(scriptecho), KEEP(inputecho),
    KEEP(inputsilence), KEEP(xmitecho), KEEP(xmiteof), KEEP(xmitfill), KEEP(xmitlf),
    KEEP(xmitlocking), KEEP(xmitpause), KEEP(srvdisplay), KEEP(evalfn),

    KEEP(ttname), KEEP(local), KEEP(deflocal), KEEP(netconn), KEEP(nettypesel), KEEP(modemtype),
    KEEP(slipshare), KEEP(speed), KEEP(parity), KEEP(duplex), KEEP(flow), KEEP(handshake),
    KEEP(handshakech), KEEP(nb_adapter), KEEP(carrierwatch), KEEP(carriertimeout),
    KEEP(serialmdmtype), KEEP(serialduplex), KEEP(tbmodel), KEEP(netlocalname), KEEP(nbname),
    KEEP(tn_duplex), KEEP(tn_termtype), KEEP(tn_binmode), KEEP(dial_hangup), KEEP(dial_errcorr),
    KEEP(dial_mdmhangup), KEEP(dial_display), KEEP(dial_spdmatch), KEEP(dial_spoof),
    KEEP(dial_timeout), KEEP(dial_userinit), KEEP(dial_prefix), KEEP(dial_usercmd),
    KEEP(dial_dirname), KEEP(tn_newline), KEEP(tn_binnewline), KEEP(tcpsrvaddr),

    KEEP(cmarg), KEEP(cmarg2), KEEP(sndstdin), KEEP(rcvstdout), KEEP(dispflag), KEEP(senddelay),
    KEEP(urpsiz), KEEP(rpsiz), KEEP(wslotr), KEEP(swcapr), KEEP(bctr), KEEP(bctu), KEEP(bctlen),
    KEEP(ctlpfx), KEEP(retrylimit), KEEP(rptenable), KEEP(myrptq), KEEP(rptq), KEEP(rptflg),
    KEEP(ebq), KEEP(ebqflg), KEEP(ebqstate), KEEP(sq), KEEP(ctlq), KEEP(myctlq), KEEP(eol),
    KEEP(seol), KEEP(rstart), KEEP(sstart), KEEP(mypadn), KEEP(npad), KEEP(mypadc), KEEP(padch),
    KEEP(rcvtimeout), KEEP(rtimo), KEEP(timint), KEEP(stimo_user), KEEP(pktpause), KEEP(spsiz),
    KEEP(spmax), KEEP(spsizuser), KEEP(longpktreq), KEEP(wslotn), KEEP(lpcapr), KEEP(lpcapu),
    KEEP(swcapu), KEEP(atcapr), KEEP(atcapu), KEEP(rscapr), KEEP(rscapu), KEEP(lscapr),
    KEEP(lscapu), KEEP(srvtimeout), KEEP(tcharset), KEEP(fmask), KEEP(sndsrc), KEEP(sndkind),
    KEEP(sendstart), KEEP(movefiles), KEEP(sndmail), KEEP(sndprint), KEEP(dispparm), KEEP(fspec),
    KEEP(epktreq), KEEP(attr_type_in), KEEP(attr_type_out), KEEP(attr_date_in),
    KEEP(attr_date_out), KEEP(attr_len_in), KEEP(attr_len_out), KEEP(attr_blk_in),
    KEEP(attr_blk_out), KEEP(attr_enc_in), KEEP(attr_enc_out), KEEP(attr_disp_in),
    KEEP(attr_disp_out), KEEP(attr_sysid_in), KEEP(attr_sysid_out), KEEP(attr_sysinfo_in),
    KEEP(attr_sysinfo_out), KEEP(unkcskeep), KEEP(dispstyle), KEEP(xferthermo), KEEP(fnconv),
    KEEP(keepincomplete), KEEP(fnspath), KEEP(rcvpaths), KEEP(en_cwd), KEEP(en_cop),
    KEEP(en_del), KEEP(en_dir), KEEP(en_fin), KEEP(en_get), KEEP(en_hos), KEEP(en_ren),
    KEEP(en_sen), KEEP(en_set), KEEP(en_spa), KEEP(en_typ), KEEP(en_who), KEEP(en_bye),
    KEEP(en_asg), KEEP(en_que),

    KEEP(binary), KEEP(fncact), KEEP(filewarning), KEEP(fcharset), KEEP(fblksiz), KEEP(frecl),
    KEEP(frecfm), KEEP(fcctl), KEEP(forg), KEEP(lblfeatures),

    // the character-set slots hold what the terminal derives from these, and
    // the screen's own state is not a setting
    KEEP(termcslocal), KEEP(termcsremote), KEEP(tt_type), KEEP(tt_bytemask),
    KEEP(termlockshift), KEEP(termnlmode), KEEP(termcrdisp), KEEP(termdebug), KEEP(colorterm),
    KEEP(colorunder), KEEP(colorstatus), KEEP(colorhelp), KEEP(colorselect), KEEP(colorborder),
    KEEP(cursortype), KEEP(arrowmode), KEEP(keypadmode), KEEP(tt_wrap), KEEP(tt_scrollback),
    KEEP(answerback), KEEP(tt_roll), KEEP(tt_ctstmo), KEEP(outpacing), KEEP(tt_mouse),
    KEEP(tt_hostprint), KEEP(tt_rows), KEEP(tt_cols), KEEP(vscrn_resize), KEEP(scrupdset), KEEP(scrupdmode),
    KEEP(tt_updfreq), KEEP(fontcp), KEEP(tt_bell), KEEP(apc_setting),
};
#undef KEEP

// Evaluated at compile time to size the buffer, so adding a KEEP entry makes room for it without a
// second number to maintain.
constexpr unsigned keptbytes()
{
    unsigned n = 0;
    for (const kept &k : keptsettings)
        n += k.size;
    return n;
}

// The values lie packed in table order, with no offsets stored. Saving and restoring must
// therefore step through keptsettings in the same way; with four-byte ints, bgset is at 0 and
// quiet at 4.
unsigned char initial[keptbytes()];

// Taken before main runs: every value above is a constant the compiler
// placed, so nothing can have changed one yet.
const bool taken = [] {
    unsigned char *p = initial;
    for (const kept &k : keptsettings) {
        std::memcpy(p, k.var, k.size);
        p += k.size;
    }
    return true;
}();

}

// Copies the saved bytes back over whatever the variables hold now. Pointers return to their first
// value, so dial_prefix becomes null again; freeing is not part of the copy. Open handles and the
// character-set slots are not in the table and stay as they are.
void setdefaults()
{
    const unsigned char *p = initial;
    for (const kept &k : keptsettings) {
        // p moves on by the same sizes as when saving, which is what keeps each value paired with
        // its own variable.
        std::memcpy(k.var, p, k.size);
        p += k.size;
    }
}
