// The protocol driver and the state machine's actions: proto conditions the
// line and runs protosm, which takes events from input and runs the action
// the state table names for each.
#include "xfer/protocol.h"

#include <cstring>

#include "cmd/cmdstack.h"
#include "cmd/exit.h"
#include "cmd/fnparse.h"
#include "cmd/log.h"
#include "cmd/remote.h"
#include "cmd/settings.h"
#include "net/telnet.h"
#include "sys/console.h"
#include "sys/files/files.h"
#include "sys/line.h"
#include "sys/startup.h"
#include "xfer/attr.h"
#include "xfer/buffers.h"
#include "xfer/display.h"
#include "xfer/encode.h"
#include "xfer/packet.h"
#include "xfer/params.h"
#include "xfer/recv.h"
#include "xfer/send.h"
#include "xfer/server.h"
#include "xfer/statetab.h"
#include "xfer/xfiles.h"

// Runs a transaction from its start letter to its end, as client or as server. proto prepares the
// line and leaves the start letter in sstate; protosm then turns events into actions until one
// returns something other than PS_STAY. Actions choose what comes next by setting protostate, and
// the server's generic commands feed a letter back through sstate as the next event. In server
// mode most endings pass through serve_return, which resets the protocol state and waits for
// another request, while a client's transaction ends there. tinit clears whatdoing and nakstate,
// so actions set these after calling it.
int server = 0;
int nakstate = 0;
int xpktflag = 0;
int discardfile = 0;
int cxseen = 0;
int czseen = 0;
char filnam[FILNAMLEN];

// Selects the row of statetab and the entry of stateother that lookup uses.
int protostate = PS_IDLE;
long xfersecs = 0;
int initnext = PS_RECV_INIT;
int initcmd = 0;
// Values of 0 or less do not count as a refusal in a_eofacked.
int refusal = -1;
const char *ermsgp = "";
xfattr rattrs;

static int startletter;     // the transaction's start letter, for the debug log
static int curevent;        // the event being acted on
static pact curaction;      // and its action

// The exit-status bit of the activity a start letter begins.
static int actof(int c)
{
    switch (c) {
    case SS_SEND: return ACT_SEND;
    case SS_RECEIVE:
    case SS_GET: return ACT_RECEIVE;
    case SS_HOST:
    case SS_PEERCMD:
    case SS_GENERIC: return ACT_REMOTE;
    default: return ACT_NONE;
    }
}

// Type 4 is a check of two characters; the others are as long as their number. Call it once both
// strings have been exchanged: in a_sinitrcvd the ACK with our parameters has to go out under the
// old check, because the peer has not read them yet.
static void setbct()
{
    bctu = bctr;
    bctlen = bctu == 4 ? 2 : bctu;
}

// Data of the packet rpack accepted last, decoded into srvbuf and ended by
// two NULs (a missing argument of a generic command then reads as empty).
static int decodesrv()
{
    srvptr = srvbuf;
    srvbuf[0] = '\0';
    int r = pktdecode(rdatap, srvputc, 0);
    // The second NUL is written only if it still fits, so a command that fills the buffer has just
    // one.
    if (srvptr + 1 < srvbuf + srvbufsiz)
        srvptr[1] = '\0';
    return r;
}

// Forces quiet on while clsfailed runs, then puts the user's setting back.
static void quietclose()
{
    int q = quiet;
    quiet = 1;
    clsfailed();
    quiet = q;
}

// Common ending of an action. It returns 0 for a client or a lost line, which ends protosm,
// PS_STAY when the server waits for its next request, and -9 when the buffers cannot be made
// again.
int serve_return()
{
    if (!server)
        return 0;
    if (ttlost()) {
        // Nothing can come over a line that is gone, not even the next
        // request: the server ends, and one that was idle failed to serve.
        success = 0;
        // whatdoing must be read before tinit clears it. An idle server has no activity bit, so
        // the failure is counted as ACT_REMOTE.
        exitstatus |= whatdoing > ACT_NONE && whatdoing < 16 ? whatdoing : ACT_REMOTE;
        return 0;
    }
    if (tinit() < 0)
        return -9;
    // Set after tinit, which clears it.
    nakstate = 1;
    whatdoing = ACT_NONE;
    cmarg2 = "";
    protostate = PS_SERVER;
    return PS_STAY;
}

int srvfail(const char *text)
{
    errpkt(text);
    return serve_return();
}

// --- the start letters ---

// A transaction that could not start is a failure of its activity, also
// outside server mode.
static int startfailed(int act)
{
    success = 0;
    exitstatus |= act;
    if (!server)
        return 0;
    if (tinit() < 0)
        return -9;
    return serve_return();
}

static int a_send()
{
    if (tinit() < 0)
        return -9;
    whatdoing = ACT_SEND;
    // Only a positive result means the transaction has begun; anything else is recorded as a
    // failed send.
    if (sinit() > 0) {
        protostate = PS_SEND_INIT;
        return PS_STAY;
    }
    return startfailed(ACT_SEND);
}

static int a_receive()
{
    if (tinit() < 0)
        return -9;
    whatdoing = ACT_RECEIVE;
    nakstate = 1;
    protostate = PS_RECV_INIT;
    return PS_STAY;
}

// GET and the client's commands begin with the I exchange.
static int initexchange(int next, int cmd, int act)
{
    if (tinit() < 0)
        return -9;
    whatdoing = act;
    initnext = next;
    initcmd = cmd;
    if (sipkt('I') >= 0) {
        protostate = PS_INIT_SENT;
        return PS_STAY;
    }
    return startfailed(act);
}

static int a_get() { return initexchange(PS_RECV_INIT, 0, ACT_RECEIVE); }
static int a_host() { return initexchange(PS_REPLY, 'C', ACT_REMOTE); }
static int a_peercmd() { return initexchange(PS_REPLY, 'K', ACT_REMOTE); }
static int a_generic() { return initexchange(PS_REPLY, 'G', ACT_REMOTE); }

static int a_serve()
{
    if (tinit() < 0)
        return -9;
    return serve_return();
}

// Returns 0 directly and not through serve_return, so a cancel ends a server as well.
static int a_cancel()
{
    // If encdata is null, tinit has to build the buffers before an error packet can be sent.
    if (!encdata && tinit() < 0)
        return -9;
    if (epktreq) {
        // the peer must read this one whatever check was agreed
        int u = bctu, l = bctlen;
        // Drops to the one-character check for this packet alone; the agreed values are put back
        // right after it.
        bctu = bctlen = 1;
        errpkt("User cancelled");
        bctu = u;
        bctlen = l;
        epktreq = 0;
    } else {
        errpkt("User cancelled");
    }
    screen(XD_ERROR, 0, 0, "User cancelled");
    success = 0;
    return 0;
}

// --- the I exchange and the server's command packets ---

static int a_sinitrcvd()
{
    // The permission applies only to a server; a plain RECEIVE takes the S packet in another state
    // and skips the test.
    if (protostate == PS_SERVER && !en_sen)
        return srvfail("SEND disabled");
    nakstate = 1;
    rcvsinit(rdatap);
    setbct();
    whatdoing = ACT_RECEIVE;
    // whatdoing is already ACT_RECEIVE here, so resetc also clears the size left by an earlier
    // file.
    resetc();
    timer_start();
    protostate = PS_RECV_FILE;
    return PS_STAY;
}

// The command that follows the I exchange; the sequence starts again at 0.
static int sendinitcmd()
{
    winlo = 0;
    int r = 0;
    // A command letter goes first and is cleared once used. Without one, PS_RECV_INIT means the
    // request is a GET.
    if (initcmd) {
        r = sndcmdpkt(initcmd, cmarg);
        initcmd = 0;
    } else if (initnext == PS_RECV_INIT) {
        r = sndrpkt();
    }
    if (r < 0) {
        errpkt("Command too long for server");
        ermsg("Command too long for server");
        success = 0;
        return serve_return();
    }
    return 0;
}

static int a_initacked()
{
    // The peer's parameters are adopted first, so the command is built to the limits it announced.
    spar(rdatap);
    int r = sendinitcmd();
    if (r)
        return r;
    timer_start();
    winlo = 0;
    nakstate = 1;
    protostate = initnext;
    return PS_STAY;
}

static int a_initrefused()
{
    int r = sendinitcmd();
    if (r)
        return r;
    freerpkt(0);
    winlo = 0;
    nakstate = 1;
    protostate = initnext;
    return PS_STAY;
}

static int a_reqagain()
{
    sndrpkt();
    return PS_STAY;
}

static int a_initinfo()
{
    spar(rdatap);
    // rpar has to follow spar, as its prefix fields answer what the peer just offered. The server
    // stays in its state and waits for the actual request.
    ack1(rpar());
    pktreset();
    return PS_STAY;
}

static int a_srvget()
{
    if (debuglogon)
        debug(F100, "<serve>R", "", 0);
    if (!en_get)
        return srvfail("GET disabled");
    // Bit 32 shows that the client sent its mode flags. A value of 38 = 32 + 4 + 2 sets both
    // binary and fnconv to 1; our own mode 3 is left alone.
    if (whatru & 0x20) {
        if (binary != 3)
            binary = whatru & 2 ? 1 : 0;
        binrestore = 0;
        fnconv = whatru & 4 ? 1 : 0;
    }
    decodesrv();
    cmarg2 = "";
    cmarg = "";
    // The names must be parsed and counted before sinit starts the send.
    nfils = fnparse(srvbuf);
    nakstate = 0;
    if (sinit() > 0) {
        timint = chktimo(rtimo, stimo_user);
        protostate = PS_SEND_INIT;
        return PS_STAY;
    }
    if (tinit() < 0)
        return -9;
    return serve_return();
}

// tinit gives a server srvtimeout as its timeout. If that is below 1, the ordinary timeout
// replaces it while a command is being answered.
static void srvtimint()
{
    if (timint < 1)
        timint = chktimo(rtimo, stimo_user);
}

static int a_srvgeneric()
{
    // An empty command has no letter to look up, so it is rejected together with one that fails to
    // decode.
    if (decodesrv() < 0 || !srvbuf[0])
        return srvfail("Badly formed server command");
    // The letter becomes the next event: protosm finds sstate set, and lookup treats it as a
    // server command and not as a packet type.
    sstate = srvbuf[0];
    nakstate = 0;
    whatdoing = ACT_REMOTE;
    srvtimint();
    protostate = PS_GENERIC;
    return PS_STAY;
}

static int a_srvhost()
{
    if (!en_hos)
        return srvfail("REMOTE HOST disabled");
    if (decodesrv() < 0)
        return srvfail("Can't do system command");
    nakstate = 0;
    if (!syscmd(srvbuf, ""))
        return srvfail("Can't do system command");
    whatdoing = ACT_REMOTE;
    srvtimint();
    // The command's output goes back like a file, beginning with the parameter exchange.
    protostate = PS_SEND_INIT;
    return PS_STAY;
}

// Leaves protosm even in server mode, as it does not go through serve_return. a_srvquit ends the
// server by the same path.
static int a_interrupted()
{
    success = 0;
    quietclose();
    xfersecs = timer_elapsed();
    return 1;
}

static int a_srvquit()
{
    if (!en_fin)
        return srvfail("QUIT disabled");
    return a_interrupted();
}

static int a_srvnak()
{
    return srvfail("Did you say RECEIVE instead of GET?");
}

static int a_srvother()
{
    // An E or Y gets no error packet in reply; the server only returns to waiting. When the line
    // is gone, the text in msgbuf is shown.
    if (curevent != 'E' && curevent != 'Y')
        errpkt("Unimplemented server function");
    else if (curevent == 'E' && ttlost())
        ermsg(msgbuf);
    return serve_return();
}

// --- the client's answers and receiving ---

static void capturereset()
{
    if (rqcapture) {
        querybufp = querybuf;
        rqcount = 0;
        querybuf[0] = '\0';
    }
}

// A short reply fits in the data of the ACK itself, so it is shown at once and no file transfer
// follows.
static int a_replyack()
{
    capturereset();
    pktdecode(rdatap, putscrn, 0);
    if (rdatap && *rdatap)
        conputs("\n");
    return serve_return();
}

static int a_filehdr()
{
    xpktflag = 0;
    if (!rcvfil(filnam)) {
        errpkt(ermsgp);
        screen(XD_ERROR, 0, 0, ermsgp);
        return serve_return();
    }
    // The ACK carries the name the file is stored under; a sender that works like a_hdracked logs
    // it as the remote name.
    encstr(filnam);
    ack1(encdata);
    attrinit(&rattrs);
    // The window changes only after the header's ACK has gone out.
    if (window(wslotn) < 0)
        return srvfail("Can't open window");
    protostate = PS_RECV_ATTR;
    return PS_STAY;
}

static int a_texthdr()
{
    // Marks the text as meant for the screen, which makes openout call opentrm and not opena.
    xpktflag = 1;
    ackempty();
    attrinit(&rattrs);
    if (window(wslotn) < 0)
        return srvfail("Can't open window");
    capturereset();
    whatdoing = ACT_REMOTE;
    protostate = PS_RECV_ATTR;
    return PS_STAY;
}

static int a_attrs()
{
    int r = gattr(rdatap, &rattrs);
    static char reply[128];
    // The reply comes with a length, so it is copied and given a NUL here. At most 127 characters
    // fit; longer ones are cut.
    int n = rattrs.reply.val ? rattrs.reply.len : 0;
    if (n >= (int)sizeof reply)
        n = sizeof reply - 1;
    if (n > 0)
        memcpy(reply, rattrs.reply.val, (size_t)n);
    reply[n] = '\0';
    ack1(reply);
    // A refusal does not change the state: the sender learns of it from the ACK and is expected to
    // end the file itself.
    if (r)
        screen(XD_STATUS, XS_REFUSED, 0, refusetxt(reply));
    return PS_STAY;
}

static int openout()
{
    return xpktflag ? opentrm(&rattrs) : opena(filnam, &rattrs);
}

static int decodedata()
{
    return pktdecode(rdatap, rqcapture ? putscrn : putfil, 1);
}

static int a_firstdata()
{
    // Nothing is opened for a file being discarded; the "X" asks the sender to stop it.
    if (discardfile) {
        ack1("X");
        protostate = PS_RECV_DATA;
        return PS_STAY;
    }
    // Set beforehand so that there is a message to send if openout fails without leaving its own.
    ermsgp = "Can't open file";
    if (openout() <= 0)
        return srvfail(ermsgp);
    if (decodedata() < 0)
        return srvfail("Error writing data");
    // The ACK follows the write, so data that could not be stored is never acknowledged.
    ackempty();
    protostate = PS_RECV_DATA;
    return PS_STAY;
}

static int a_eot()
{
    ackempty();
    xfersecs = timer_elapsed();
    xferdone();
    return serve_return();
}

// "X" asks the sender to skip this file, "Z" to drop the whole group. Neither stores the data, and
// the state stays because the sender must still close the file with its own end packet.
static int a_data()
{
    if (cxseen || discardfile) {
        ack1("X");
    } else if (czseen) {
        ack1("Z");
    } else if (decodedata() < 0) {
        errpkt("Error writing data");
        // After a failed write, keepincomplete decides whether the partial file is kept.
        clsof(!keepincomplete);
        return serve_return();
    } else {
        ackempty();
    }
    return PS_STAY;
}

// The file ended before any data packet came, so it was never opened. Opening it here first makes
// an empty file exist before reof closes it.
static int a_emptyfile()
{
    ermsgp = "Can't create file";
    if (!discardfile && openout() <= 0)
        return srvfail(ermsgp);
    if (reof(filnam, &rattrs) < 0)
        return srvfail(ermsgp);
    ackempty();
    protostate = PS_RECV_FILE;
    return PS_STAY;
}

static int a_eof()
{
    int r = reof(filnam, &rattrs);
    if (r < 0)
        return srvfail("Can't close file");
    if (r == 3)
        // the file arrived and was printed; only its copy stays behind
        screen(XD_ERROR, 0, 0, "Can't delete temp file");
    else if (rqcapture)
        conputs("\n");
    // The end of file is acknowledged only after reof has succeeded, so the sender does not take a
    // file that failed to close as delivered.
    ackempty();
    protostate = PS_RECV_FILE;
    return PS_STAY;
}

// --- sending ---

static int a_sinitacked()
{
    spar(rdatap);
    setbct();
    // Resending needs both attributes and recovery agreed by the two ends, which is known only
    // after spar.
    if (sndkind == 2 && (!atcapu || !rscapu)) {
        errpkt("RESEND capabilities not negotiated");
        ermsg("RESEND capabilities not negotiated");
        return serve_return();
    }
    whatdoing = ACT_SEND;
    // sfile comes before resetc and the timer, so opening the file is not counted in the transfer
    // time.
    if (sfile(xpktflag)) {
        resetc();
        timer_start();
        protostate = PS_SEND_FILE;
        return PS_STAY;
    }
    return srvfail(xpktflag ? "Can't execute command" : "Can't open file");
}

static int a_reqrepeated()
{
    xsinit();
    return PS_STAY;
}

// The data of a file starts, in a window of the negotiated size.
static int startdata()
{
    if (window(wslotn) < 0)
        return srvfail("Can't open window");
    // A negative result from the first call means there is no data, so the file goes straight to
    // its end packet in a window of one.
    if (sdata() < 0) {
        clsinf();
        window(1);
        seof("");
        protostate = PS_SEND_EOF;
    } else {
        protostate = PS_SEND_DATA;
    }
    return PS_STAY;
}

static int a_hdracked()
{
    // The ACK's data may hold the name the receiver chose; decodesrv leaves srvbuf empty when it
    // does not.
    decodesrv();
    filechars = 0;
    if (srvbuf[0] && sndkind != 2) {
        if (dispstyle == XDS_FULLSCREEN)
            screen(XD_ASNAME, 0, 0, srvbuf);
        tlog(F110, " remote name:", srvbuf, 0);
    }
    // Without agreed attributes that packet is skipped and the data starts at once.
    if (atcapu) {
        if (sattr(sndstdin | xpktflag) < 0)
            return srvfail("Can't send attributes");
        protostate = PS_SEND_ATTR;
        return PS_STAY;
    }
    return startdata();
}

static int a_attracked()
{
    filechars = 0;
    // The receiver refused the file, so it is closed and ended with "D" before any data goes out.
    // The window is still unopened here, since only startdata widens it.
    if (rsattr(rdatap) < 0) {
        discardfile = 1;
        clsinf();
        sxeof("D");
        protostate = PS_SEND_EOF;
        return PS_STAY;
    }
    return startdata();
}

static int a_dataacked()
{
    // Handles the ACK's data first, because an interruption reported there has to be known before
    // sdata sends more.
    canned(rdatap);
    if (sdata() < 0) {
        clsinf();
        window(1);
        // "D" tells the receiver to discard what it has when the file was interrupted; an empty
        // field means the file is complete.
        seof(cxseen || czseen ? "D" : "");
        protostate = PS_SEND_EOF;
    }
    return PS_STAY;
}

static int a_eofacked()
{
    success = !(cxseen || czseen);
    // refused by the receiver's own name rule or as already there: not a failure
    if (refusal > 0 && refusal != '#' && refusal != 1 && refusal != '?')
        success = 0;
    // cxseen concerns one file and is cleared for the next; czseen concerns the group and stays
    // set.
    cxseen = 0;
    if (success && movefiles) {
        tlog(F110, " deleting", filnam, 0);
        zremove(filnam);
    }
    // While names remain, the next file header follows within the same transaction; otherwise the
    // transaction is closed with an end packet.
    if (gnfile() > 0) {
        if (!sfile(xpktflag))
            return srvfail("Can't open file");
        protostate = PS_SEND_FILE;
        return PS_STAY;
    }
    xfersecs = timer_elapsed();
    sndeot();
    protostate = PS_SEND_EOT;
    return PS_STAY;
}

static int a_eotacked()
{
    return serve_return();
}

// --- errors ---

static char emsg[MSGBUFSIZ];
static int emsglen;

static int emsgputc(int c)
{
    // Keeps one byte for the NUL. Characters beyond that are dropped while 0 still lets the
    // decoding go on, so a long message is cut and not lost.
    if (emsglen < MSGBUFSIZ - 1) {
        emsg[emsglen++] = (char)c;
        emsg[emsglen] = '\0';
    }
    return 0;
}

static int a_error()
{
    const char *msg = "Unknown error";
    // A message produced on our side comes before the text in the peer's error packet. That text
    // is encoded, so it passes through pktdecode before it is shown.
    if (msgbuf && msgbuf[0]) {
        msg = msgbuf;
    } else if (rdatap && rdatap[0]) {
        emsglen = 0;
        emsg[0] = '\0';
        pktdecode(rdatap, emsgputc, 0);
        if (emsg[0])
            msg = emsg;
    }
    ermsg(msg);
    success = 0;
    if (debuglogon)
        debug(F101, "qxcpro.w sstate at E pkt", "", startletter);
    quietclose();
    xfersecs = timer_elapsed();
    // Only a background client at the top command level gives up the whole program; a server or a
    // command nested deeper carries on.
    if (cmdlvl == 0 && backgrd && !server)
        fatal("Protocol error");
    // Recorded before serve_return, whose tinit would clear whatdoing.
    exitstatus |= whatdoing;
    return serve_return();
}

static int a_unexpected()
{
    errpkt("Unexpected packet type");
    exitstatus |= whatdoing;
    return serve_return();
}

// One function serves many rows; curaction tells srvgeneric which command was meant.
static int a_srvact() { return srvgeneric(curaction); }

using action = int (*)();

struct actrow {
    pact name;
    action run;
};

// Each action under its name; the order of the rows is free.
constexpr actrow actrows[] = {
    {PA_SEND, a_send},
    {PA_RECEIVE, a_receive},
    {PA_GET, a_get},
    {PA_HOST, a_host},
    {PA_PEERCMD, a_peercmd},
    {PA_GENERIC, a_generic},
    {PA_SERVE, a_serve},
    {PA_CANCEL, a_cancel},
    {PA_SINITRCVD, a_sinitrcvd},
    {PA_INITACKED, a_initacked},
    {PA_INITREFUSED, a_initrefused},
    {PA_REQAGAIN, a_reqagain},
    {PA_INITINFO, a_initinfo},
    {PA_SRVGET, a_srvget},
    {PA_SRVGENERIC, a_srvgeneric},
    {PA_SRVHOST, a_srvhost},
    {PA_SRVQUIT, a_srvquit},
    {PA_SRVNAK, a_srvnak},
    {PA_SRVOTHER, a_srvother},
    {PA_GCWD, a_srvact},
    {PA_GPWD, a_srvact},
    {PA_GDIR, a_srvact},
    {PA_GDELETE, a_srvact},
    {PA_GFINISH, a_srvact},
    {PA_GBYE, a_srvact},
    {PA_GHELP, a_srvact},
    {PA_GRENAME, a_srvact},
    {PA_GCOPY, a_srvact},
    {PA_GSET, a_srvact},
    {PA_GTYPE, a_srvact},
    {PA_GSPACE, a_srvact},
    {PA_GWHO, a_srvact},
    {PA_GQUERY, a_srvact},
    {PA_GQUIT, a_srvquit},
    {PA_GUNKNOWN, a_srvact},
    {PA_REPLYACK, a_replyack},
    {PA_FILEHDR, a_filehdr},
    {PA_TEXTHDR, a_texthdr},
    {PA_ATTRS, a_attrs},
    {PA_FIRSTDATA, a_firstdata},
    {PA_EOT, a_eot},
    {PA_DATA, a_data},
    {PA_EMPTYFILE, a_emptyfile},
    {PA_EOF, a_eof},
    {PA_SINITACKED, a_sinitacked},
    {PA_REQREPEATED_R, a_reqrepeated},
    {PA_REQREPEATED_G, a_reqrepeated},
    {PA_REQREPEATED_C, a_reqrepeated},
    {PA_HDRACKED, a_hdracked},
    {PA_ATTRACKED, a_attracked},
    {PA_DATAACKED, a_dataacked},
    {PA_EOFACKED, a_eofacked},
    {PA_EOTACKED, a_eotacked},
    {PA_ERROR, a_error},
    {PA_INTERRUPTED, a_interrupted},
    {PA_UNEXPECTED, a_unexpected},
};
// Together with the duplicate test in byname, this ensures that no action is left out.
static_assert(sizeof actrows / sizeof actrows[0] == NPACTIONS, "one row for every action");

// Indexed by the action's own number, which starts at 1, so entry 0 stays null and must not be
// called.
struct actiontab {
    action run[NPACTIONS + 1];
};

// The rows placed by name; an action named twice, or one no row names,
// stops the build.
constexpr actiontab byname()
{
    actiontab t{};
    for (const actrow &r : actrows) {
        if (r.name < 1 || r.name > NPACTIONS || t.run[r.name])
            throw "an action out of range or named twice";
        t.run[r.name] = r.run;
    }
    for (int a = 1; a <= NPACTIONS; a++)
        if (!t.run[a])
            throw "an action without a row";
    return t;
}

constexpr actiontab actions = byname();

// A start letter is an event only as the letter the command left (the
// first event of the transaction), or as a generic command's letter that the
// server took from a G packet; a packet whose type is a start letter is a
// packet of an unknown type, and so is a lower-case generic letter but q.
static pact lookup(int c, int fromsstate, int first)
{
    int lower = c >= 'a' && c <= 'z';
    if (lower && !fromsstate)
        return stateother[protostate];
    // After a G packet the letter comes from the peer, so start letters and unprintable characters
    // are diverted before the table can take them for local commands.
    if (fromsstate && !first && protostate == PS_GENERIC && c != SS_QUIT &&
        (lower || c <= 32 || c >= 127))
        return stateother[PS_GENERIC];
    // The table starts at the blank: 'S' is 83 and gives column 51. Time-outs, -1 and other values
    // out of range fall into column 0.
    int e = c - 32;
    if (e < 0 || e >= NPEVENTS)
        e = 0;
    return statetab[protostate][e];
}

int protosm()
{
    holdanswers = 1;
    for (int first = 1;; first = 0) {
        // Must be read before input(), which may use up sstate; lookup needs to know where the
        // event came from.
        int fromsstate = sstate != 0;
        int c = input();
        pact a = lookup(c, fromsstate, first);
        // Ignored events go back to reading the line. The upper bound keeps a value that is not an
        // action away from the function table.
        if (a == PA_NOTHING || a == PA_NONE || a > NPACTIONS)
            continue;
        curevent = c;
        curaction = a;
        int r = actions.run[a]();
        if (r != PS_STAY) {
            holdanswers = 0;
            // Answers held for a burst have to go out now, since the loop will not come back to
            // read the line.
            ttsendheld();
            return r;
        }
    }
}

// A line that cannot be set up fails the transaction before it starts.
static void setupfailed(const char *msg)
{
    screen(XD_ERROR, 0, 0, msg);
    success = 0;
    // The failed activity is worked out from the start letter before that is cleared; no action
    // has set whatdoing for it yet.
    exitstatus |= actof((unsigned char)sstate);
    sstate = 0;
}

static const char *const serverhelp[] = {
    "",
    "Entering server mode.  If your local Palvex software is menu driven, use",
    "the menus to send commands to the server.  Otherwise, enter the escape",
    "sequence to return to your local Palvex prompt and issue commands from",
    "there.  Use SEND and GET for file transfer.  Use REMOTE HELP for a list of",
    "other available services.  Use BYE or FINISH to end server mode.",
};

static void banner(const char *first, const char *last)
{
    conputline(first);
    conputline("");
    conputline(last);
}

void proto()
{
    if (local && !netconn && speed < 0) {
        setupfailed("Sorry, you must 'set speed' first");
        return;
    }
    // x passes the mode to ttopen and receives it back; a value of 0 or more replaces local.
    int x = -1;
    if (ttopen(ttname, &x, modemtype, carriertimeout) < 0) {
        if (debuglogon)
            debug(F111, "failed: proto ttopen local", ttname, x);
        setupfailed("Can't open line");
        return;
    }
    if (x >= 0)
        local = x;
    // A carriage return and byte 255 have special meaning in Telnet, so both are sent prefixed.
    // With even or mark parity, 127 gets its top bit set and becomes 255 on the line, so it needs
    // the prefix too.
    if (netconn && ttnproto == PROTO_TELNET) {
        ctlpfx[13] = 1;
        ctlpfx[255] = 1;
        if (parity == 'e' || parity == 'm')
            ctlpfx[127] = 1;
    }
    // -1 is passed as the speed when the line is a network connection or the session is not local.
    if (ttsetpkt(local && !netconn ? speed : -1, flow, parity) < 0) {
        setupfailed("Can't condition line");
        return;
    }
    if (!local)
        sigignore();
    // Kept in a variable of its own because sstate changes while the protocol runs.
    startletter = (unsigned char)sstate;
    int talk = !quiet && !backgrd;
    // Must be set before protosm starts: tinit picks the timeout by it, and serve_return decides
    // by it whether to go on.
    server = startletter == SS_SERVE;
    if (server && talk) {
        if (local) {
            conputs("Entering server mode on ");
            conputline(ttname);
            conputline("Type Ctrl-C to quit.");
            if (srvdisplay)
                xfrkeyhelp(-1);
        } else {
            for (const char *l : serverhelp)
                conputline(l);
            conputline("PALVEX READY TO SERVE...");
        }
    }
    if (!local && talk) {
        switch (startletter) {
        case SS_RECEIVE:
            banner("Return to your local Palvex and give a SEND command.",
                   "PALVEX READY TO RECEIVE...");
            break;
        case SS_SEND:
            banner("Return to your local Palvex and give a RECEIVE command.",
                   "PALVEX READY TO SEND...");
            break;
        case SS_GET:
            banner("Return to your local Palvex and give a SERVER command.",
                   "PALVEX READY TO GET...");
            break;
        case SS_GENERIC:
        case SS_HOST:
            banner("Return to your local Palvex and give a SERVER command.",
                   "PALVEX READY TO SEND SERVER COMMAND...");
            break;
        }
    }
    timer_start();
    resetc();
    protosm();
    if (server && talk) {
        conputline("");
        conputline("Palvex server done");
    }
    ttnotopen();
    screen(XD_DONE, 0, 0, "");
    // Cleared last, since the closing message above still depends on it.
    server = 0;
}
