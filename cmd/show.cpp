// SHOW: the dispatcher, the lists (keys, macros, variables, arrays,
// features) and the one-screen items; the two-column screens are in
// cmd/showscreens.cpp.
#include "cmd/show.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "charset/charset.h"
#include "cmd/cmdini.h"
#include "cmd/cmdline.h"
#include "cmd/cmdstack.h"
#include "cmd/exit.h"
#include "cmd/macros.h"
#include "cmd/set.h"
#include "cmd/settings.h"
#include "cmd/xxstring.h"
#include "sys/console.h"
#include "sys/line.h"
#include "sys/syscmd.h"
#include "term/connect.h"
#include "term/keys.h"
#include "term/mouse.h"
#include "term/runconnect.h"
#include "term/vscrn.h"

// Runs SHOW once its keyword has been parsed. The table turns a word into an item number, and
// doshow switches on that number twice: first for the items that confirm the line themselves,
// then, after one common confirmation, for the rest. The item functions read the program's shared
// settings and print them; the macro and variable listings count lines through showlines and stop
// when the user declines to go on. Words may share a number, as transmit and xmit do with 13, and
// they stand in alphabetical order. Parser results below zero go back to the caller unchanged.
const kwentry shotab[] = {
    {"arguments", 18, 0}, {"arrays", 19, 0}, {"attributes", 14, 0},
    {"character-sets", 29, 0}, {"cmd", 34, 1}, {"com", 2, 3}, {"comm", 2, 3},
    {"communications", 2, 0}, {"command", 34, 0}, {"control-prefixing", 31, 0},
    {"count", 6, 0}, {"d", 25, 3}, {"default", 16, 1}, {"dial", 25, 0},
    {"escape", 24, 0}, {"exit", 32, 0}, {"features", 30, 0}, {"file", 4, 0},
    {"functions", 21, 0}, {"globals", 17, 0}, {"k", 8, 3}, {"key", 8, 0},
    {"kverbs", 35, 0}, {"labeled-file-info", 27, 0}, {"languages", 5, 0},
    {"macros", 7, 0}, {"modem-signals", 15, 0}, {"mouse", 36, 0}, {"network", 26, 0},
    {"parameters", 0, 1}, {"pr", 3, 3}, {"printer", 33, 0}, {"protocol", 3, 0},
    {"scripts", 9, 0}, {"server", 12, 0}, {"status", 11, 0}, {"tabs", 37, 1},
    {"terminal", 23, 0}, {"transmit", 13, 0}, {"variables", 20, 0},
    {"versions", 1, 0}, {"vscrn", 38, 1}, {"xmit", 13, 1},
};
const int nshotab = sizeof shotab / sizeof shotab[0];
// A word added to or dropped from the table stops the build until this number is changed with it.
static_assert(sizeof shotab / sizeof shotab[0] == 43, "SHOW has 43 keywords");

// These numbers have to equal the second field of the shotab entries, because doshow takes that
// field as its item. The values 10, 22 and 28 have no name here and would reach the last default
// branch of doshow.
enum {
    SHPAR = 0, SHVER = 1, SHCOM = 2, SHPRO = 3, SHFIL = 4, SHLNG = 5, SHCOU = 6, SHMAC = 7,
    SHKEY = 8, SHSCR = 9, SHSTA = 11, SHSER = 12, SHXMI = 13, SHATT = 14, SHMOD = 15,
    SHDFLT = 16, SHGLO = 17, SHARG = 18, SHARR = 19, SHVAR = 20, SHFUN = 21, SHTER = 23,
    SHESC = 24, SHDIA = 25, SHNET = 26, SHLBL = 27, SHCSE = 29, SHFEA = 30, SHCTL = 31,
    SHEXI = 32, SHPRT = 33, SHCMD = 34, SHKVB = 35, SHMOU = 36, SHTAB = 37, SHVSCRN = 38
};

// Any nonzero value counts as on, so a caller can pass a masked bit such as lblfeatures & 0x20
// without reducing it to 1.
const char *onoffstr(int v)
{
    return v ? "on" : "off";
}

// Call it once after each line printed, with a counter that starts at 0. With cmd_rows at 25 the
// first 22 calls only count; the 23rd asks moreprompt, and a yes sets the counter back to 0 for
// the next screenful. After a 0 result the caller has to end its listing.
int showlines(int *n)
{
    // With fewer than 4 rows the limit is zero or negative, and then each call prompts.
    if (++*n > cmd_rows - 3) {
        if (!moreprompt())
            return 0;
        *n = 0;
    }
    return 1;
}

// Writes controls and DEL as a number in braces, so a carriage return appears as \{13} and does
// not move the cursor. Bytes of 128 and above go out as they are, and a null string prints
// nothing.
static void showstr(const char *s)
{
    for (; s && *s; s++) {
        unsigned char c = (unsigned char)*s;
        if (c < 32 || c == 127)
            std::printf("\\{%d}", c);
        else
            std::putchar(c);
    }
}

// Tests in a fixed order what the key stands for: a verb in keymap, then a string in macrotab,
// then a plain character. A key that has both a verb and a string is therefore shown as the verb.
// The key number indexes both tables directly, so it has to lie within them.
void showkey(int key)
{
    std::printf("\n Key code \\%d => ", key);
    // Without a key map each key stands for its own code.
    unsigned v = keymap ? keymap[key] : (unsigned)key;
    // Bit 0x4000 marks a verb and the low 14 bits carry its number, so 0x4005 is verb 5.
    if (v & 0x4000) {
        const char *name = kverbname(v & 0x3FFF);
        std::printf("Verb: \\K%s\n", name ? name : "");
    } else if (macrotab && macrotab[key]) {
        std::printf("String: ");
        showstr(macrotab[key]);
        std::printf("\n");
    } else if (v > 256) {
        // Values above 256 without the verb bit have no character to show; 256 itself passes this
        // test and is printed as a code below.
        std::printf("Undefined\n");
    } else {
        std::printf("Character: ");
        // Controls, DEL and 256 are shown by number only: %c would send a control to the screen as
        // it is, and would reduce 256 to a NUL.
        if (v < 32 || v == 127 || v == 256)
            std::printf("\\%u", v);
        else
            std::printf("%c \\%u", (int)v, v);
        std::printf((int)v == key ? " (self, no translation)\n" : "\n");
    }
}

// Confirms the command line before it asks for the key, so the keystroke is read apart from the
// command text. A key that was read gives 1; a failed read prints a message and gives 0.
static int showkeycmd()
{
    int x = cmcfm();
    if (x < 0)
        return x;
    std::printf(" Press key: ");
    // The prompt has no newline, so without the flush it could still be in the output buffer while
    // the program waits for the key.
    std::fflush(stdout);
    // k stays -1 when conkbd is zero, which leads to the same message as a failed read.
    int k = -1;
    if (conkbd) {
        // The console is in binary mode for this one key only. It goes back to cooked mode before
        // the result is looked at, so a failed read restores it too.
        conbinary();
        k = congetkey(0);
        concooked();
    }
    if (k < 0) {
        std::printf("?Error reading key\n");
        return 0;
    }
    showkey(k);
    return 1;
}

// Breaks the definition after each comma outside parentheses and wherever the text reaches the
// right edge, with a dash at each break. For foo defined as "echo a, echo (b,c)" the first line is
// "foo = echo a,-" and the second is " echo (b,c)". The result is 0 when the whole text is out,
// and a null definition is shown as a remark.
int showmacdef(const char *name, const char *def)
{
    int lines = 0;
    // A width that is not known yet counts as 80 columns.
    int width = cmd_cols > 0 ? cmd_cols : 80;
    // printf also counts the leading newline, which takes no column: for foo it returns 7 and col
    // becomes 6.
    int col = std::printf("\n%s = ", name) - 1;
    if (!showlines(&lines))
        return -1;
    if (!def)
        def = "(null definition)";
    // Depth of open parentheses; a comma separates commands only at depth 0. A closing parenthesis
    // without a partner is ignored, so the depth cannot go negative and keep later commas from
    // breaking the line.
    int parens = 0;
    for (const char *p = def; *p; p++) {
        char c = *p;
        if (c == '(')
            parens++;
        else if (c == ')' && parens > 0)
            parens--;
        if (c == ',' && parens == 0) {
            // The new line starts with one blank, hence col 1. Blanks that followed the comma are
            // dropped below, so the indent is the same however the macro was typed.
            std::printf(",-\n ");
            col = 1;
            while (p[1] == ' ')
                p++;
            if (!showlines(&lines))
                return -1;
            continue;
        }
        // The last column is kept for the dash: at 80 columns the break comes once 79 characters
        // are on the line.
        if (col >= width - 1) {
            std::printf("-\n");
            col = 0;
            if (!showlines(&lines))
                return -1;
        }
        std::putchar(c);
        col++;
    }
    std::printf("\n");
    return 0;
}

// The name is optional. None lists all macros, a name that mlook resolves shows that one, and a
// result of -2 shows each macro that begins with what was typed. Any other result prints a message
// and returns 0.
static int showmacros()
{
    char *s;
    int x = cmfld("Macro name, or carriage return to see them all", "", &s, nullptr);
    if (x == CM_EMPTY)
        s = (char *)"";
    else if (x < 0)
        return x;
    // The field is copied before cmcfm parses on, so the lookup below does not depend on the
    // parser's own buffer. A longer name is cut to ATMBL - 1 characters.
    char name[ATMBL];
    std::snprintf(name, sizeof name, "%s", s);
    if ((x = cmcfm()) < 0)
        return x;
    // Having no macro table at all counts as nothing to show, not as a failure.
    if (!macrotable)
        return 1;
    if (!*name) {
        std::printf("Macros:\n");
        // The loop ends at the count or at the first entry without a name, whichever comes first,
        // or when the user stops the paging.
        for (int i = 0; i < nmacros && macrotable[i].name; i++)
            if (showmacdef(macrotable[i].name, macrotable[i].def) < 0)
                break;
        return 1;
    }
    int mx = mlook(macrotable, name, nmacros);
    if (mx >= 0) {
        showmacdef(macrotable[mx].name, macrotable[mx].def);
    } else if (mx == -2) {
        // Comparing only over the typed length selects by prefix: mo would pick out both mode and
        // move.
        size_t n = std::strlen(name);
        for (int i = 0; i < nmacros && macrotable[i].name; i++)
            if (xxstrcmp(macrotable[i].name, name, (int)n) == 0 &&
                showmacdef(macrotable[i].name, macrotable[i].def) < 0)
                break;
    } else {
        std::printf("%s - not found\n", name);
        return 0;
    }
    return 1;
}

static void showglobals()
{
    int any = 0;
    for (int i = 0; i < GVARS; i++) {
        if (!gvars[i])
            continue;
        // The heading waits for the first variable that is set, so an empty table prints only the
        // closing message.
        if (!any++)
            std::printf("Global variables:\n");
        char name[8];
        // The index is an offset from '!': 0 gives \%! and 64 gives \%a. The name with its leading
        // blank and closing null needs 5 of the 8 bytes.
        std::snprintf(name, sizeof name, " \\%%%c", '!' + i);
        if (showmacdef(name, gvars[i]) < 0)
            return;
    }
    if (!any)
        std::printf(" No variables defined\n");
}

// Shows the arguments of the current macro level only, not those of the levels around it. A
// negative maclvl has to be caught first, because maclvl is the index into m_arg.
static void showarguments()
{
    if (maclvl < 0) {
        std::printf(" No macro arguments at top level\n");
        return;
    }
    std::printf("Macro arguments at level %d\n", maclvl);
    for (int i = 0; i < NARGS; i++)
        if (m_arg[maclvl][i])
            std::printf(" \\%%%d = %s\n", i, m_arg[maclvl][i]);
}

static void showarrays()
{
    int any = 0;
    for (int i = 0; i < NARRAYS; i++) {
        if (!arrayptr[i])
            continue;
        if (!any++)
            std::printf("Declared arrays:\n");
        // Slot 0 is the array \&@ and the letters follow it, so 1 is a and 26 is z.
        std::printf(" \\&%c[%d]\n", i == 0 ? '@' : 'a' + i - 1, arraydim[i]);
    }
    if (!any)
        std::printf(" No arrays declared\n");
}

// \v(input) and \v(query) can hold anything the host sent: wrapped, controls as codes.
static void showwrapped(const char *v, int col, int *lines)
{
    int width = cmd_cols > 0 ? cmd_cols : 80;
    // The longest piece is \{127}, 6 characters and a closing null.
    char code[12];
    for (; *v; v++) {
        unsigned char c = (unsigned char)*v;
        int n;
        if (c < 32 || c == 127)
            n = std::snprintf(code, sizeof code, "\\{%d}", c);
        else
            n = std::snprintf(code, sizeof code, "%c", c);
        // The whole piece is measured before it is printed, so a code such as \{13} is never split
        // over two lines. col starts at the width of the label that the caller has printed.
        if (col + n > width - 1) {
            std::printf("\n");
            col = 0;
            // This is the caller's counter, so wrapped lines count toward the same page as the
            // variables around them.
            if (!showlines(lines))
                return;
        }
        std::fputs(code, stdout);
        col += n;
    }
}

// Asks builtinvar for each value at the moment it is listed and counts one line after each
// variable. A missing value is printed as empty, so its name still appears.
static void showvariables()
{
    // The size is fetched here because showlines would prompt after each variable with a row count
    // of 0.
    if (cmd_rows < 1 || cmd_cols < 1)
        ttgwsiz();
    int lines = 0;
    for (int i = 0; i < nvnametab; i++) {
        if (vnametab[i].flags & KW_HIDDEN)
            continue;
        const char *name = vnametab[i].keyword;
        // The printed length of the label tells showwrapped in which column the value begins.
        int col = std::printf(" \\v(%s) = ", name);
        const char *v = builtinvar(name);
        if (!v)
            v = "";
        // This value is written as codes, a linefeed as \{10}; sent as it is, it would only break
        // the listing.
        if (std::strcmp(name, "newline") == 0) {
            for (const char *p = v; *p; p++)
                std::printf("\\{%d}", (unsigned char)*p);
        } else if (std::strcmp(name, "input") == 0 || std::strcmp(name, "query") == 0) {
            showwrapped(v, col, &lines);
        } else {
            std::printf("%s", v);
        }
        std::printf("\n");
        if (!showlines(&lines))
            return;
    }
}

// The settings indexed by cmdlvl belong to the current command level, so the same SHOW can give
// other answers inside a macro or a command file. The others are single values.
static void showscripts()
{
    std::printf(" Command Quoting: %s\n", onoffstr(cmgetquote()));
    std::printf(" Take  Echo:      %s\n", onoffstr(takeecho));
    std::printf(" Take  Error:     %s\n", onoffstr(takerr[cmdlvl]));
    std::printf(" Macro Echo:      %s\n", onoffstr(macroecho));
    std::printf(" Macro Error:     %s\n", onoffstr(merror[cmdlvl]));
    std::printf(" Input Case:      %s\n", inpcas[cmdlvl] ? "Observe" : "Ignore");
    std::printf(" Input Echo:      %s\n", onoffstr(inputecho));
    std::printf(" Input Silence:   %d (seconds)\n", inputsilence);
    std::printf(" Input Timeout:   %s\n", intime[cmdlvl] ? "quit" : "proceed");
    std::printf(" Output Pacing:   %d (milliseconds)\n", outputpace);
    std::printf(" Script Echo:     %s\n", onoffstr(scriptecho));
}

static void showserver()
{
    // The table holds addresses, not values: it is built once, and each SHOW then reads the flags
    // as they are at that time. Each label also serves as the printf format, so it must contain
    // exactly one %s.
    static const struct {
        const char *label;
        int *flag;
    } funcs[] = {
        {" GET                %s\n", &en_get}, {" SEND               %s\n", &en_sen},
        {" REMOTE ASSIGN      %s\n", &en_asg}, {" REMOTE CD/CWD      %s\n", &en_cwd},
        {" REMOTE COPY        %s\n", &en_cop}, {" REMOTE DELETE      %s\n", &en_del},
        {" REMOTE DIRECTORY   %s\n", &en_dir}, {" REMOTE HOST        %s\n", &en_hos},
        {" REMOTE QUERY       %s\n", &en_que}, {" REMOTE RENAME      %s\n", &en_ren},
        {" REMOTE SET         %s\n", &en_set}, {" REMOTE SPACE       %s\n", &en_spa},
        {" REMOTE TYPE        %s\n", &en_typ}, {" REMOTE WHO         %s\n", &en_who},
        {" BYE                %s\n", &en_bye}, {" FINISH             %s\n", &en_fin},
    };
    std::printf("Function           Status:\n");
    for (const auto &f : funcs)
        std::printf(f.label, *f.flag ? "enabled" : "disabled");
    std::printf("Server timeout: %d\n", srvtimeout);
    std::printf("Server display: %s\n\n", onoffstr(srvdisplay));
}

static void showxmit()
{
    std::printf(" File type: %s\n", binary ? "binary" : "text");
    showtcs();
    std::printf(" Terminal echo: %s\n", duplex ? "local" : "remote");
    std::printf(" Transmit EOF: ");
    if (xmiteof[0]) {
        for (const char *p = xmiteof; *p; p++) {
            unsigned char c = (unsigned char)*p;
            // Adding 64 gives the letter of the control character, so 26 is shown as ^Z.
            if (c < 32)
                std::printf("^%c", c + 64);
            else
                std::putchar(c);
        }
        std::printf("\n");
    } else {
        std::printf("none\n");
    }
    // Zero stands for no fill character, and likewise for no prompt character below.
    if (xmitfill)
        std::printf(" Transmit Fill: %d (fill character for blank lines)\n", xmitfill);
    else
        std::printf(" Transmit Fill: none\n");
    std::printf(" Transmit Linefeed: %s\n", xmitlf ? "on (send linefeeds too)" : "off");
    if (xmitprompt)
        std::printf(" Transmit Prompt: %d (host line end character)\n", xmitprompt);
    else
        std::printf(" Transmit Prompt: none\n");
    std::printf(" Transmit Echo: %s\n", onoffstr(xmitecho));
    std::printf(" Transmit Locking-Shift: %s\n", onoffstr(xmitlocking));
    std::printf(" Transmit Pause: %d milliseconds\n", xmitpause);
}

static void showattributes()
{
    std::printf("Attributes: %s\n", onoffstr(atcapr));
    // The single attributes are listed only while attribute handling as a whole is on.
    if (!atcapr)
        return;
    std::printf(" Blocksize: %s\n", onoffstr(attr_blk_in));
    std::printf(" Date: %s\n", onoffstr(attr_date_in));
    std::printf(" Disposition: %s\n", onoffstr(attr_disp_in));
    std::printf(" Encoding (Character Set): %s\n", onoffstr(attr_enc_in));
    std::printf(" Length: %s\n", onoffstr(attr_len_in));
    std::printf(" Type (text/binary): %s\n", onoffstr(attr_type_in));
    std::printf(" System ID: %s\n", onoffstr(attr_sysid_in));
    std::printf(" System Info: %s\n", onoffstr(attr_sysinfo_in));
}

// Indexed by character code, so the order of the 32 names is fixed.
static const char *const ctlnames[32] = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS", "HT", "LF",
    "VT", "FF", "CR", "SO", "SI", "DLE", "DC1/XON", "DC2", "DC3/XOFF", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM", "SUB", "ESC", "FS", "GS", "RS", "US",
};

// DEL lies outside the table and is tested on its own. Any other code outside 0 to 31 gives an
// empty string and not null, so the result can go straight to printf.
const char *ctlname(int c)
{
    return c == 127 ? "DEL" : c >= 0 && c < 32 ? ctlnames[c] : "";
}

// Each feature is one bit of lblfeatures. Read-only 1, hidden 2, system 4 and archive 0x20 have
// the same values as the DOS and OS/2 file attributes.
static void showlabeled()
{
    std::printf("OS/2 Labeled File features (attributes):\n");
    std::printf(" archive:   %s\n", onoffstr(lblfeatures & 0x20));
    std::printf(" extended:  %s\n", onoffstr(lblfeatures & 0x40));
    std::printf(" hidden:    %s\n", onoffstr(lblfeatures & 2));
    std::printf(" read-only: %s\n", onoffstr(lblfeatures & 1));
    std::printf(" system:    %s\n", onoffstr(lblfeatures & 4));
}

// One word of a wrapped list; a null word starts the count again.
static void showword(const char *w)
{
    // Kept between calls, so each word knows where the last one ended. A new list has to begin
    // with a null word, or it would start at the old column.
    static int col = 0;
    if (!w) {
        col = 0;
        return;
    }
    // A screen of 40 columns or fewer is given the limit of an 80-column one, 79; otherwise the
    // limit is one less than the width.
    int limit = tt_cols <= 40 ? 79 : tt_cols - 1;
    // The extra 1 is the blank printed before the word.
    int n = (int)std::strlen(w) + 1;
    col += n;
    // col already includes this word. If the word does not fit, it opens a new line and alone
    // makes up the new count.
    if (col > limit) {
        std::printf("\n %s", w);
        col = n;
    } else {
        std::printf(" %s", w);
    }
}

static void showfeatures()
{
    static const char *const features[] = {
        " Network support (type SHOW NET for further info)\n",
        " Hardware flow control\n",
        " Latin-1 (West European) character-set translation\n",
        " Latin-2 (East European) character-set translation\n",
        " Cyrillic (Russian, Ukrainian, etc) character-set translation\n",
        " Hebrew character-set translation\n",
        " Kanji (Japanese) character-set translation\n",
        " REDIRECT command\n",
        " RESEND command\n",
        " Fullscreen file transfer display\n",
        " Control-character unprefixing\n",
        " OS/2 Mouse support\n",
        " REXX script language interface\n",
    };
    static const char *const options[] = {
        "IFDEBUG", "TLOG", "QX_SPEED", "QX_APC", "QX_MKDIR", "QX_LABELED", "DYNAMIC", "CMDDEP=20",
        "OS2", "RENAME", "QX_TMPDIR", "QX_TTYFD", "NETCONN", "TCPSOCKET", "DECNET", "NPIPE",
        "QX_NETBIOS", "_M_I386", "QX_ANSIC", "QX_ANSILIBS", "QX_CURSES", "QX_PCT_BAR", "QX_RTSCTS",
        "QX_NAWS", "DCMDBUF", "QX_RECALL", "OS2MOUSE", "QX_REXX",
    };
    std::printf("\nOS/2 32-bit.\n");
    std::printf("\nSpecial features:\n");
    for (const char *f : features)
        std::fputs(f, stdout);
    std::printf("\nFeatures not included:\n");
    std::printf(" None\n");
    // The preprocessor fills in date and time when this file is compiled, so they do not move when
    // only other files are rebuilt.
    std::printf("\nCompiled %s %s, options:\n", __DATE__, __TIME__);
    showword(nullptr);
    for (const char *o : options)
        showword(o);
    std::printf("\n\n");
}

// Lays the control codes out in 16 rows of four: the first row has 0, 16, 128 and 144, the last
// has 15, 31, 143 and 159. The codes 127 and 255 are outside this grid and are added to the last
// row.
static void showctlprefix()
{
    std::printf("\ncontrol quote = %d, applied to (0 = unprefixed, 1 = prefixed):\n\n", myctlq);
    for (int i = 0; i < 16; i++) {
        std::printf("  %3d: %d   %3d: %d ", i, ctlpfx[i], i + 16, ctlpfx[i + 16]);
        // The 8 blanks printed in the other rows are as wide as the entry for 127 with a one-digit
        // value, which keeps the right half aligned.
        if (i == 15)
            std::printf("  127: %d", ctlpfx[127]);
        else
            std::printf("        ");
        std::printf("  %3d: %d   %3d: %d ", i + 128, ctlpfx[i + 128], i + 144, ctlpfx[i + 144]);
        if (i == 15)
            std::printf("  255: %d", ctlpfx[255]);
        std::printf("\n");
    }
    std::printf("\n");
}

static void showmouse()
{
    std::printf("Mouse settings:\n");
    std::printf("   Active:         %s\n\n", onoffstr(tt_mouse));
    for (int b = 0; b < MOUSEBUTTONS; b++)
        for (int e = 0; e < MOUSEEVENTS; e++) {
            const mouseentry &m = mousemap[b][e];
            const char *name = mouseevtname(b, e);
            // Only combinations that have both a name and an action are listed.
            if (!name || m.type == ME_NONE)
                continue;
            if (m.type == ME_CHAR) {
                std::printf("   %s = Character: %c \\%d\n", name, m.value, m.value);
            } else if (m.type == ME_VERB) {
                // The low 14 bits are the verb number, as in a key map entry.
                const char *v = kverbname(m.value & 0x3FFF);
                std::printf("   %s = Kverb: \\K%s\n", name, v ? v : "");
            } else {
                // Each type not tested above is shown as a macro, so a new kind of entry needs its
                // own branch before this one.
                std::printf("   %s = Macro: ", name);
                showstr(m.str);
                std::printf("\n");
            }
        }
}

static void showtabs()
{
    static const char *const rulers[] = {
        "\n1.......10........20........30........40........50........60........70\n\n",
        "\n........80........90.......100.......110.......120.......130.......140\n\n",
        "\n.......150.......160.......170.......180.......190.......200.......210\n\n",
        "\n.......220.......230.......240.......250..255\n",
    };
    std::printf("Tab Stops:\n\n");
    for (int row = 0; row < 4; row++) {
        // Columns count from 1. The first row covers 1 to 70; the fourth starts at 211 and is cut
        // at 255, the last column.
        int first = row * 70 + 1;
        int last = row == 3 ? 255 : first + 69;
        for (int c = first; c <= last; c++)
            std::putchar(tabstops[c] == 'T' ? 'T' : '-');
        // Each ruler begins with the newline that ends its row of stops, and each of its numbers
        // ends under the column it names.
        std::fputs(rulers[row], stdout);
    }
}

static void showversions()
{
    // title, release and date of each part of the program
    static const char *const banners[] = {
        "Protocol module 1.0, 2024", "Protocol functions 1.0, 2024", "User interface 1.0, 2024",
        "Command package 1.0, 2024", "Character-set translation 1.0, 2024", "CONNECT command 1.0, 2024",
        "Dial command 1.0, 2024", "Script command 1.0, 2024", "Network support 1.0, 2024",
        "OS/2 network support 1.0, 2024", "NetBIOS support 1.0, 2024", "Mouse support 1.0, 2024",
    };
    std::printf("\nVersions:\n %s\n Numeric: %ld", vertext, vernum);
    std::printf("\n");
    std::printf(" %s for%s\n", "Communications I/O 1.0, 2024", " OS/2");
    std::printf(" %s for%s\n", "File support 1.0, 2024", " OS/2");
    for (const char *b : banners)
        std::printf(" %s\n", b);
    std::printf("\n");
}

// Items that reach the end set success to 1 and return 1. The key and macro items return their own
// results, the status item returns 0, and a number without a case gives CM_ERROR.
int doshow(int item)
{
    int x;
    switch (item) {
    // These items come before the common confirmation: the macro item still has a name to read,
    // and the key item must confirm before it waits for a key.
    case SHKEY: return showkeycmd();
    case SHMAC: return showmacros();
    case SHKVB:
        if ((x = cmcfm()) < 0)
            return x;
        {
            // Verbs with the hidden flag are left out of the number in the heading.
            int distinct = 0;
            for (int i = 0; i < nkverbs; i++)
                if (!(kverbs[i].flags & KW_HIDDEN))
                    distinct++;
            std::printf("\nThe following %d keyboard verbs are available:\n\n", distinct);
        }
        kwdcolumns(kverbs, nkverbs, "\\K", "", 3);
        success = 1;
        return 1;
    default:
        break;
    }
    // Confirmation comes before any output, so a line that is not confirmed prints nothing.
    if ((x = cmcfm()) < 0)
        return x;
    switch (item) {
    case SHPAR:
        std::printf("\n%s,%s\n", vertext, " OS/2");
        showcomm();
        showprotocol();
        showfile();
        break;
    case SHVER: showversions(); break;
    case SHCOM: {
        std::printf("\n");
        showcomm();
        // This text remains if no table entry has the current priority class.
        const char *p = "(unknown)";
        for (int i = 0; i < nprtytab; i++)
            if (prtytab[i].value == prioclass) {
                p = prtytab[i].keyword;
                break;
            }
        std::printf(" Priority: %s\n", p);
        std::printf("\n");
        // Dialer settings and modem signals belong to a serial line, so both are skipped on a
        // network connection.
        if (!netconn) {
            if (modemtype > 0 || local) {
                showdial();
                std::printf("\n");
            }
            showmdmsig();
            std::printf("\n");
        }
        break;
    }
    case SHPRO:
        showprotocol();
        std::printf(" Send / Receive Pause:   %d (msec)\n\n", pktpause);
        break;
    case SHFIL:
        showfile();
        std::printf("\n");
        break;
    case SHLNG:
        // Index 0 and any index outside langs read as none, so the table is used only with a valid
        // index.
        std::printf("\nLanguage-specific translation rules: %s\n",
                    language > 0 && language < nlangs ? langs[language].description : "none");
        showfilecs();
        std::printf("\n\n");
        break;
    case SHCOU: std::printf(" %d\n", count[cmdlvl]); break;
    case SHSCR: showscripts(); break;
    case SHSTA:
        // Reports the result that an earlier command left in success. Returning here skips the
        // assignment at the end, which would make a second SHOW STATUS report SUCCESS whatever
        // came before.
        std::printf(" %s\n", success ? "SUCCESS" : "FAILURE");
        return 0;
    case SHSER: showserver(); break;
    case SHXMI: showxmit(); break;
    case SHATT: showattributes(); break;
    case SHMOD:
        showmodem();
        std::printf("\n");
        if (!netconn)
            showmdmsig();
        break;
    case SHDFLT: zshcmd("pwd"); break;
    case SHGLO: showglobals(); break;
    case SHARG: showarguments(); break;
    case SHARR: showarrays(); break;
    case SHVAR: showvariables(); break;
    case SHFUN:
        if (cmd_rows < 1 || cmd_cols < 1)
            ttgwsiz();
        std::printf("\nThe following functions are available:\n\n");
        kwdcolumns(fnametab, nfnametab, "\\F", "()", 3);
        break;
    case SHTER: showterm(); break;
    case SHESC:
        // Adding 64 turns the code into the key's character: 29 is shown as Ctrl-], ASCII 29, GS.
        std::printf(" Escape character: Ctrl-%c (ASCII %d, %s)\r\n", escchar + 64, escchar, ctlname(escchar));
        break;
    case SHDIA: {
        // showmodem leaves its line open, so the speed can follow on it.
        showmodem();
        // A negative speed reads as unknown, and 8880 denotes the split rate 75/1200.
        long sp = ttgetspeed();
        if (sp < 0)
            std::printf(", speed: unknown\n");
        else if (sp == 8880)
            std::printf(", speed: 75/1200\n");
        else
            std::printf(", speed: %ld\n", sp);
        showdial();
        static const char *const carr[] = {"off", "on", "auto"};
        std::printf(" Carrier: %s", carrierwatch >= 0 && carrierwatch <= 2 ? carr[carrierwatch] : "unknown");
        // The timeout is shown only for the setting on; zero or less means that there is none.
        if (carrierwatch == 1) {
            if (carriertimeout > 0)
                std::printf(", timeout: %d sec", carriertimeout);
            else
                std::printf(", timeout: none");
        }
        if (local && !netconn) {
            std::printf("\n%s modem signals:\n", ttname);
            showmdmsig();
        } else {
            std::printf("\n");
        }
        break;
    }
    case SHNET: shownet(); break;
    case SHLBL: showlabeled(); break;
    case SHCSE:
        showfilecs();
        // showfilecs ends without a newline, so this text supplies it first.
        std::printf("\n Unknown-Char-Set: %s\n", unkcskeep ? "Keep" : "Discard");
        std::printf("\n");
        showtcs();
        std::printf("\n");
        break;
    case SHFEA: showfeatures(); break;
    case SHCTL: showctlprefix(); break;
    case SHEXI:
        std::printf("\n EXIT WARNING %s\n", onoffstr(exitwarning));
        std::printf(" Current EXIT status: %d\n\n", exitstatus);
        break;
    // Without a print file the device PRN is named.
    case SHPRT: std::printf("Printer: %s\n", printfile ? printfile : "PRN"); break;
    case SHCMD:
        std::printf(" Command bytesize: %d bits\n", cmdmask == 0xFF ? 8 : 7);
        std::printf(" Command recall-buffer-size: %d\n", cm_recall);
        std::printf(" Command retry: %s\n", onoffstr(cmdretry));
        std::printf(" Command quoting: %s\n", onoffstr(cmgetquote()));
        break;
    case SHMOU: showmouse(); break;
    case SHTAB: showtabs(); break;
    case SHVSCRN: showvscrn(); break;
    default:
        std::printf("\nNothing to show...\n");
        return CM_ERROR;
    }
    success = 1;
    return 1;
}
