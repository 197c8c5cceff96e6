// SET and SHOW through the real program with commands piped in: every
// command's output is compared with what the system prints, the refused
// values leave the settings as they were, and the settings show where they
// act. Catches a keyword that selects the wrong item, a message in the wrong
// words, and a refused value that changed something.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmd/set.h"
#include "cmd/show.h"
#include "spine_env.h"

namespace {

// The output of each command, in order: what follows each prompt.
std::vector<std::string> replies(const std::string &out)
{
    // Splits a whole run's output at each prompt, giving one entry per prompt found. Output with
    // no prompt gives an empty vector, so callers must check the size before they index it.
    std::vector<std::string> r;
    // Whatever is printed before the first prompt belongs to no command and is dropped here.
    size_t at = out.find("Palvex>");
    while (at != std::string::npos) {
        // The prompt is 7 characters long, so this steps to the first character of the reply. For
        // "Palvex>abc\nPalvex>" the position goes from 0 to 7, the next prompt is found at 11, and
        // the reply is the 4 characters "abc\n".
        at += 7;
        size_t next = out.find("Palvex>", at);
        // After the last prompt there is no next one, and the reply runs to the end of the output.
        // When the output ends right at that prompt, the position equals the length, which substr
        // accepts, and the entry is empty.
        std::string s = out.substr(at, next == std::string::npos ? std::string::npos : next - at);
        // One carriage return directly before the next prompt is taken off, so expected replies
        // can be written without it. Those inside the reply stay: the two escape rows further down
        // look for a "\r" at the end of their line.
        if (!s.empty() && s.back() == '\r')
            s.pop_back();
        // Empty replies are kept too. A command that prints nothing still takes its place, so
        // entry i goes with command i.
        r.push_back(s);
        // With no further prompt this is npos, which ends the loop.
        at = next;
    }
    return r;
}

// Runs the commands in one fresh program and returns its replies. Settings carry over from one
// command to the next within a call but not between calls, because each call starts its own
// process in its own scratch directory.
std::vector<std::string> runcmds(const std::vector<std::string> &cmds, int *status = nullptr)
{
    // The default line in this environment is a device that does not exist, so the program starts
    // in remote mode. The row that expects "you must SET LINE first" for SET SPEED depends on
    // that.
    spinerun r;
    std::string in;
    // Each command needs its own newline to be read as a line. No EXIT is added: the end of the
    // piped input ends the program.
    for (const auto &c : cmds)
        in += c + "\n";
    int st = r.run({"-Y"}, in);
    if (status)
        *status = st;
    return replies(r.out);
}

// Returns what kwlookup answers for one typed word: the value of the matching entry, or a negative
// code such as -2 for a word that fits several keywords equally.
int lookup(const kwentry *tab, int n, const char *word)
{
    // A local string supplies a modifiable buffer for the word, which a string literal could not.
    std::string w = word;
    int x;
    // The lookup also reports through its last argument. These tests compare just the returned
    // value, so x is dropped.
    return kwlookup(tab, w.data(), n, &x);
}

}

// The abbreviations that the tables hold for words several keywords share.
TEST(SetTable, AbbreviationsAndSynonyms)
{
    // Each pair must give the same value, not the same entry. That lets a true synonym such as
    // "port" for "line" be checked in the same way as a shortening such as "de" for "delay".
    struct {
        const char *word;
        const char *same;
    } cases[] = {
        {"b", "background"}, {"ba", "background"}, {"d", "delay"}, {"de", "delay"},
        {"con", "control-character"}, {"pr", "prompt"}, {"i", "input"}, {"in", "input"},
        {"l", "line"}, {"port", "line"}, {"baud", "speed"}, {"cmd", "command"}, {"console", "command"},
        {"xfer", "transfer"}, {"xmit", "transmit"}, {"local-echo", "local-echo"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(lookup(settab, nsettab, c.word), lookup(settab, nsettab, c.same));
    }
    // "b" alone is settled as background, but one more letter must lead away from it: "bu" fits
    // buffers and has to resolve as an ordinary abbreviation.
    EXPECT_EQ(lookup(settab, nsettab, "bu"), lookup(settab, nsettab, "buffers"));
    // "c" begins control-character, command and count, and nothing in the table settles it, so the
    // answer must be the ambiguous code -2. An added entry "c" would change this result.
    EXPECT_EQ(lookup(settab, nsettab, "c"), -2);
    // Each entry typed in full must give its own value, even when it also begins other keywords.
    // "pr" is the start of prompt, priority and printer, yet it has to be taken as the entry
    // itself and not as ambiguous. Two entries with the same keyword and different values would
    // fail here.
    for (int i = 0; i < nsettab; i++) {
        SCOPED_TRACE(settab[i].keyword);
        EXPECT_EQ(lookup(settab, nsettab, settab[i].keyword), settab[i].value);
        // The flags may be 0, 1 or 3. A 2 without the 1 is refused, so a new entry that sets the
        // second bit must set the first as well.
        EXPECT_TRUE(settab[i].flags == 0 || settab[i].flags == 1 || settab[i].flags == 3);
    }
    // SHOW settles shared words in its own table, and not always as SET does: "com" means
    // communications although command begins the same way, and "pr" means protocol here but prompt
    // in SET.
    EXPECT_EQ(lookup(shotab, nshotab, "com"), lookup(shotab, nshotab, "communications"));
    EXPECT_EQ(lookup(shotab, nshotab, "d"), lookup(shotab, nshotab, "dial"));
    EXPECT_EQ(lookup(shotab, nshotab, "k"), lookup(shotab, nshotab, "key"));
    EXPECT_EQ(lookup(shotab, nshotab, "pr"), lookup(shotab, nshotab, "protocol"));
    // The same check of each entry against itself as for SET, without the flags.
    for (int i = 0; i < nshotab; i++) {
        SCOPED_TRACE(shotab[i].keyword);
        EXPECT_EQ(lookup(shotab, nshotab, shotab[i].keyword), shotab[i].value);
    }
}

namespace {

// One run of the program and the replies expected from it. The two lists run in parallel, and want
// must not be longer than cmds, because the test uses the index of a reply to name its command.
struct msgcase {
    // Also becomes the test's name, with each character other than a letter or digit turned into
    // an underscore. It must be non-empty and still differ from the other rows after that change.
    const char *what;
    // Order matters, since later commands meet the settings the earlier ones left. After "set
    // window 4", a retry limit of 4 is refused and 5 is accepted, because the limit must be
    // greater than the window.
    std::vector<std::string> cmds;
    // The comparison is exact, down to newlines and the bell character. An empty string is a
    // demand too: the command must print nothing, which is how an accepted setting is recognised.
    std::vector<std::string> want;   // the reply of each command, "*" for any
};

// Some expected numbers are derived. Window 0 counts as 1 slot, so a retry limit of 1 is refused.
// A receive buffer of 8000 over 8 slots gives 1000 each, and the packet length is cut from 2000 to
// 995, 5 below that. Height 62 counts as 63 rows, and 63 x 132 = 8316 exceeds 8192 cells, while
// height 61 gives 62 x 132 = 8184 and fits. SHOW STATUS after a failure must report FAILURE twice,
// since showing the status must not reset it.
const msgcase msgcases[] = {
    {"window maximum", {"set window 33", "show protocol"},
     {"?Sorry, 32 is the maximum\n", "*"}},
    {"window 0 is one slot", {"set window 0", "set retry 1"},
     {"", "?Retry limit must be greater than window size\n"}},
    {"retry limit and the window", {"set window 4", "set retry 4", "set retry 5"},
     {"", "?Retry limit must be greater than window size\n", ""}},
    {"not a number", {"set delay x", "set delay", "set delay 1000"},
     {"?Not a number: x\n", "", "?Sorry, 999 is the maximum\n"}},
    {"minimum packet length", {"set receive packet-length 9", "set send packet-length 9025"},
     {"Sorry, 10 is the minimum\n", "?Sorry, 9024 is the maximum\n"}},
    {"control character range",
     {"set control unprefixed 0", "set control prefixed 32", "set flow xon/xoff", "set control unprefixed 17",
      "set control unprefixed 145", "set control prefixed x"},
     {"?Values allowed are: 1-31, 127-159, 255\n", "?Values allowed are: 0-31, 127-159, 255\n", "",
      "Sorry, not while Xon/Xoff is in effect.\n", "Sorry, not while Xon/Xoff is in effect.\n",
      "?Please specify a number or the word ALL\n"}},
    {"unprefix all with flow control",
     {"set flow xon/xoff", "set control unprefixed all"},
     {"", " XON/XOFF characters 17, 19, 145, 147 not affected.\n"
          " SET FLOW NONE or RTS/CTS to transmit these characters unprefixed.\n"}},
    {"prefix characters", {"set repeat prefix 32", "set send control-prefix 63", "set receive quote 64"},
     {"?Illegal value for prefix character\n", "?Illegal value for prefix character\n",
      "?Illegal value for prefix character\n"}},
    {"end of packet", {"set send end-of-packet 32", "set receive end-of-packet 127"},
     {"\n?Not in ASCII control range - 32\n?Invalid: set send end-of-packet 32\n",
      "Sorry, the legal values are 0-31\n"}},
    {"handshake code", {"set handshake code 32", "set handshake code 0"},
     {"?Character must be in ASCII control range\n", "?Character must be in ASCII control range\n"}},
    {"speed in remote mode", {"set speed 9600", "set speed 9601", "set speed"},
     {"?Sorry, you must SET LINE first\n", "\a?No keywords match - 9601\n",
      "?value required\n?More fields required\n"}},
    {"buffers", {"set buffers", "set buffers 79", "set buffers -5", "set buffers 1000 50"},
     {"?Buffer size required\n?More fields required\n", "?Too small\n",
      "?Negative numbers can't be used here\n", "?Too small\n"}},
    {"count", {"set count -1", "set count 10001"}, {"?A positive number, please\n", "?Sorry, 10000 is the maximum\n"}},
    {"byte sizes", {"set command bytesize 6", "set file bytesize 9", "set terminal bytesize 6"},
     {"\n?The choices are 7 and 8\n", "\n?The choices are 7 and 8\n", "\n?The choices are 7 and 8\n"}},
    {"dial command", {"set dial dial-command ATDT", "set dial dial-command ATD%d"},
     {"?Dial-command must contain \"%s\" for phone number.\n",
      "?Dial-command must contain \"%s\" for phone number.\n"}},
    {"transmit eof", {"set transmit eof 123456789012345678901234567890123456789012345678901"},
     {"?Too many characters, 50 maximum\n?Invalid: set transmit eof "
      "123456789012345678901234567890123456789012345678901\n"}},
    {"terminal sizes",
     {"set terminal height 7", "set terminal height 102", "set terminal width 19", "set terminal width 256",
      "set terminal scrollback 255", "set terminal screen-update fast 1001"},
     {"\n?The height must be between 8 and 101\n.", "\n?The height must be between 8 and 101\n.",
      "\n?The width must be between 20 and 255\n.", "\n?The width must be between 20 and 255\n.",
      "\n?The size must be between 256 and 2,000,000.\n",
      "\n?The update rate must be between 0 and 1000 milliseconds.\n"}},
    {"receive length cut to the window",
     {"set buffers 8000 8000", "set window 8", "set receive packet-length 2000"},
     {"", "", " Adjusting receive packet-length to 995 for 8 window slots\n"
              "Extended-length packets requested.\nRemember to SET BLOCK 2 or 3 for long packets.\n"}},
    {"screen area", {"set terminal height 62", "set terminal width 132", "set terminal height 61",
                     "set terminal width 132"},
     {"", "\n?The max screen area is 8192 cells: 63(rows) x 132(cols) = 8316 cells.\n", "", ""}},
    {"font in a window", {"set terminal font cp437"},
     {"\n?SET TERMINAL FONT is only supported in Full Screen sessions.\n"}},
    {"code page", {"set terminal code-page 999"}, {"Sorry, 999 is not a valid code page for this system\n"}},
    {"ansi with parity", {"set parity even", "set terminal type ansi"},
     {"", "WARNING, ANSI terminal emulation works right only if PARITY is NONE.\n"
          "HELP SET PARITY for further information.\n"}},
    {"reverse video retired", {"set terminal color reverse-video black cyan"},
     {" Sorry, this command has been retired.\n Reverse video is now accomplished simply by\n"
      " exchanging the fore- and background colors.\n"}},
    {"server timeout", {"set server timeout -1"}, {"\n?Specify a positive number, or 0 for no server NAKs\n"}},
    {"key codes", {"set key 1024", "set key 29", "set key clearly"},
     {"?key code must be between 0 and 1023\n", "Sorry, 29 is the CONNECT-mode escape character\n",
      "?Invalid: set key clearly\n"}},
    {"file handle", {"set line _x"}, {"?Invalid format for file handle\n"}},
    // (The refusals of types whose layer is not installed: tests/net/lat_test.cpp.)
    {"network types", {"set network tcp/ip", "set network decnet", "set network named-pipe"}, {"", "", ""}},
    {"host name required", {"set network named-pipe", "set host"}, {"", "*"}},
    {"check", {"check job-control", "show status", "check if-command", "show status"},
     {" job-control not available\n", " FAILURE\n", " if-command available\n", " SUCCESS\n"}},
    {"show status keeps success", {"set window 33", "show status", "show status"},
     {"*", " FAILURE\n", " FAILURE\n"}},
    {"nothing that is not there", {"show xyzzy"}, {"\a?No keywords match - xyzzy\n"}},
    {"a line name too long for its buffer", {"set line /dev/" + std::string(80, 'x')},
     {"?Device name too long, 79 characters at most\n"}},
    {"a device that is not there", {"set line /nonexistent/tty"},
     {"Sorry, can't open connection: /nonexistent/tty: No such file or directory\n"}},
    {"a file is no serial port", {"set line /dev/null"}, {"Sorry, access to device denied: /dev/null\n"}},
};

// The fixture holds no state. Each row becomes a test of its own with its own program run, so rows
// can be added, reordered or filtered without affecting one another.
class Messages : public testing::TestWithParam<msgcase> {};

}

// Plays a row's commands through runcmds and compares the replies one by one, by position.
TEST_P(Messages, InTheSystemsWords)
{
    const msgcase &c = GetParam();
    std::vector<std::string> got = runcmds(c.cmds);
    // This must stop the test, because the loop indexes got: a program that ended early leaves
    // fewer replies than the row wants. More are accepted, since the prompt shown after the last
    // command adds an entry of its own.
    ASSERT_GE(got.size(), c.want.size());
    for (size_t i = 0; i < c.want.size(); i++) {
        // Names the command in a failure message, where the reply alone may not tell which one it
        // was.
        SCOPED_TRACE(c.cmds[i]);
        // A starred reply must still exist, as the size check counts it, but its text is left
        // open. It serves for long displays and for commands whose wording is not the point of the
        // row.
        if (c.want[i] != "*") {
            // A mismatch does not end the loop, so one run reports all the wrong replies of the
            // row.
            EXPECT_EQ(got[i], c.want[i]);
        }
    }
}

// The last argument names each test after its row instead of its index, so "window maximum" can be
// selected as Set/Messages.InTheSystemsWords/window_maximum.
INSTANTIATE_TEST_SUITE_P(Set, Messages, testing::ValuesIn(msgcases),
                         [](const testing::TestParamInfo<msgcase> &i) {
                             // googletest takes only letters, digits and underscores in a
                             // parameter name and refuses duplicates. Labels that differ just in
                             // punctuation, such as "code page" and "code-page", would therefore
                             // collide.
                             std::string n;
                             // The cast in the loop matters because isalnum is undefined for
                             // negative values, which a plain char can hold.
                             for (const char *p = i.param.what; *p; p++)
                                 n += isalnum((unsigned char)*p) ? *p : '_';
                             return n;
                         });

namespace {

// A setting, then the SHOW line where it shows.
struct showcase {
    // Names the test as in msgcase. The same label may stand in both tables, as "count" does,
    // because the two belong to different suites.
    const char *what;
    // The replies before the last are not compared, so a row can include a command that is meant
    // to be refused and check just what is left of it.
    std::vector<std::string> cmds;   // the last one is the SHOW
    // Each text is searched for on its own, in no required order, and may be part of a line.
    // Spacing counts: the blanks inside a text pin the column layout, and "1: 1    17: 0 " fixes
    // two columns of one row at once.
    std::vector<std::string> lines;  // lines its reply holds
};

// Several rows work in pairs. "set control prefixed 1 2 3" turns 1, 2 and 3 from 0 to 1 and leaves
// 4 at 0, while the same list ending in x must leave 1 and 2 at 0, so the list is applied whole or
// not at all. A send timeout of 20 shows as "20*", and giving it again without a number brings
// back 7 without the star. Going to ansi and back to vt220 must restore the 7 bits and the yellow
// set beforehand, where ansi alone shows 8 bits and lgray.
const showcase showcases[] = {
    {"refused window keeps the old", {"set window 5", "set window 33", "show protocol"},
     {"        Window Size:      5 set, 0 used"}},
    {"window 0", {"set window 0", "show protocol"}, {"Window Size:      1 set"}},
    {"refused retry keeps the old", {"set window 4", "set retry 3", "show protocol"}, {"Max Retries:     10"}},
    {"receive length refitted", {"set buffers 8000 8000", "set window 8", "set receive packet-length 2000",
                                 "show protocol"},
     {" Packet Length:         90      995"}},
    {"block check", {"set block blank-free-2", "show protocol"}, {" Block Check: blank-free-2"}},
    {"send timeout empty", {"set send timeout 20", "set send timeout", "show protocol"},
     {" Timeout (used= 7):      7       10 "}},
    {"send timeout fixed", {"set send timeout 20", "show protocol"}, {" Timeout (used=20):     20*      10 "}},
    {"handshake code 127 stays off", {"set handshake code 127", "show communications"}, {"handshake: none"}},
    {"handshake xon", {"set handshake xon", "show communications"}, {"handshake: 17"}},
    {"flow", {"set flow rts/cts", "show communications"}, {"flow: rts/cts"}},
    {"parity and terminal bits", {"set parity mark", "show communications"}, {"Parity: mark"}},
    {"duplex", {"set duplex half", "show communications"}, {"duplex: half, "}},
    {"local echo", {"set local-echo on", "show communications"}, {"duplex: half, "}},
    {"priority", {"set priority regular", "show communications"}, {" Priority: regular"}},
    {"prefixed list", {"set flow none", "set control unprefixed all", "set control prefixed 1 2 3",
                       "show control"},
     {"    1: 1    17: 0 ", "    2: 1    18: 0 ", "    4: 0    20: 0 "}},
    {"list ended by a bad word changes nothing",
     {"set flow none", "set control unprefixed all", "set control prefixed 1 2 3 x", "show control"},
     {"    1: 0    17: 0 ", "    2: 0    18: 0 "}},
    {"unprefixed all under xon/xoff", {"set flow xon/xoff", "set control unprefixed all", "show control"},
     {"    1: 0    17: 1 ", "    3: 0    19: 1 ", "  129: 0   145: 1 "}},
    {"collision overwrite ends the warning", {"set file warning on", "set file collision overwrite",
                                              "show file"},
     {" Collide: overwrite"}},
    {"warning on renames", {"set file warning on", "show file"}, {" Collide: rename"}},
    {"pathnames off strips", {"set receive pathnames off", "set send pathnames off", "show file"},
     {" Send Pathnames: off    Receive Pathnames: off"}},
    {"file type", {"set file type labeled", "show file"}, {" Type:    labeled"}},
    {"incomplete", {"set file incomplete discard", "show file"}, {"Incomplete: discard"}},
    {"file display", {"set file display crt", "show file"}, {" Display: crt"}},
    {"printer default", {"set printer x.prn", "set printer PrN", "show printer"}, {"Printer: PRN"}},
    {"printer file", {"set printer out.prn", "show printer"}, {"Printer: out.prn"}},
    {"dial command", {"set dial dial-command {ATDT%s}", "show dial"}, {" Dial dial-command: ATDT%s"}},
    {"dial strings", {"set dial init-string AT&F\\13", "set dial prefix 9,", "set dial timeout 30",
                      "show dial"},
     {" Dial init-string: AT&F\\{13}", " Dial prefix: 9,", " Dial timeout: 30 sec"}},
    {"dial switches", {"set dial hangup off", "set dial speed-matching on", "set dial compression off",
                       "show dial"},
     {" Dial hangup: off, dial modem-hangup: on", " Dial speed-matching: on, dial error-correction: off"}},
    {"modem", {"set modem-dialer hayes", "show modem-signals"}, {"Modem: hayes"}},
    {"modem courier", {"set modem-dialer courier", "show modem-signals"}, {"Modem: courier or sportster"}},
    {"exit", {"set exit warning on", "set exit status 3", "show exit"},
     {" EXIT WARNING on", " Current EXIT status: 3"}},
    {"count", {"set count 7", "show count"}, {" 7"}},
    {"scripts", {"set take echo on", "set macro echo on", "set input case observe", "set input silence 5",
                 "set input timeout-action quit", "set output pacing 20", "set script echo off",
                 "show scripts"},
     {" Take  Echo:      on", " Macro Echo:      on", " Input Case:      Observe",
      " Input Silence:   5 (seconds)", " Input Timeout:   quit", " Output Pacing:   20 (milliseconds)",
      " Script Echo:     off"}},
    {"command", {"set command bytesize 8", "set command retry off", "set command recall-buffer-size 4",
                 "show command"},
     {" Command bytesize: 8 bits", " Command recall-buffer-size: 4", " Command retry: off"}},
    {"server", {"set server timeout 9", "set server display on", "show server"},
     {"Server timeout: 9", "Server display: on"}},
    {"transmit", {"set transmit eof \\4", "set transmit fill 32", "set transmit linefeed on",
                  "set transmit prompt 0", "set transmit pause 100", "show transmit"},
     {" Transmit Fill: 32 (fill character for blank lines)", " Transmit Linefeed: on (send linefeeds too)",
      " Transmit Prompt: none", " Transmit Pause: 100 milliseconds"}},
    {"attributes", {"set attributes date off", "set attributes system-id off", "show attributes"},
     {"Attributes: on", " Date: off", " System ID: off", " Length: on"}},
    {"attributes all", {"set attributes all off", "show attributes"}, {" Blocksize: off", " System Info: off"}},
    {"labeled file", {"set file label hidden off", "set file label archive on", "show labeled-file-info"},
     {" archive:   on", " hidden:    off", " read-only: on"}},
    {"unknown char set", {"set unknown-char-set discard", "show character-sets"}, {" Unknown-Char-Set: Discard"}},
    {"character sets", {"set file character-set latin1-iso", "set transfer character-set latin1-iso",
                        "show character-sets"},
     {" File Character-Set: ISO 8859-1 Latin-1 (8-bit)", " Transfer Character-Set: LATIN1, ISO 8859-1"}},
    {"language", {"set language german", "show languages"}, {"Language-specific translation rules: German"}},
    {"escape", {"set escape 2", "show escape"}, {" Escape character: Ctrl-B (ASCII 2, STX)\r"}},
    {"escape xon", {"set escape 17", "show escape"}, {" Escape character: Ctrl-Q (ASCII 17, DC1/XON)\r"}},
    {"terminal slots latin1", {"set terminal character-set latin1-iso cp850", "show character-sets"},
     {"    Local: cp850", "   Remote: GL->G0: ascii (94 chars)", "           GR->G1: latin1-iso (96 chars)",
      "               G2: latin1-iso (96 chars)"}},
    {"terminal slots german", {"set terminal character-set german cp437", "show character-sets"},
     {"   Remote: GL->G0: german (94 chars)", "               G3: german (94 chars)"}},
    {"terminal one slot", {"set terminal character-set cp850 cp850 g1", "show character-sets"},
     {"           GR->G1: cp850 (96 chars)", "               G2: latin1-iso (96 chars)"}},
    {"terminal transparent", {"set terminal character-set transparent", "show character-sets"},
     {"   Remote: GL->G0: transparent ()"}},
    {"ansi and back", {"set terminal color terminal-screen yellow blue", "set terminal bytesize 7",
                       "set terminal type ansi", "set terminal type vt220", "show terminal"},
     {"   Bytesize: command: 7 bits              terminal: 7 bits", "                Type: VT220                     ID: <ESC>[?62;1;2;6;9c\n",
      "   fore: black    blue     blue      blue       yellow          lgray"}},
    {"ansi", {"set terminal type ansi", "show terminal"},
     {"                Type: ANSI ", "   Bytesize: command: 7 bits              terminal: 8 bits",
      "   fore: black    blue     blue      blue       lgray           lgray"}},
    {"terminal items", {"set terminal echo local", "set terminal wrap off", "set terminal cursor full",
                        "set terminal scrollback 5000", "set terminal apc unchecked", "show terminal"},
     {"                Echo: local          Locking-shift: off", "              Cursor: full",
      "           Roll-mode: insert            Scrollback: 5000",
      "                 APC: unchecked               Font: (full screen only)"}},
    {"terminal size", {"set terminal height 40", "set terminal width 100", "show terminal"},
     {"              Height: 40                     Width: 100"}},
    {"telnet", {"set telnet echo remote", "set telnet newline-mode nvt raw", "set telnet binary-mode requested",
                "set telnet terminal-type vt100", "show network"},
     {" TCP/IP via "}},
    {"prompt", {"set prompt {Hi> }", "show count"}, {}},
};

// Stateless like Messages, and kept as a separate suite because its rows have another type and are
// matched by parts of a reply instead of the whole.
class Shows : public testing::TestWithParam<showcase> {};

}

// Makes the settings and the SHOW in one run, then looks for the row's texts in the SHOW's reply.
// A setting that was accepted but not stored fails here, although its own reply looked right.
TEST_P(Shows, TheSettingShows)
{
    const showcase &c = GetParam();
    // Does not go through runcmds, because the raw output is needed as well: for the fallback
    // below, which the split replies could not supply.
    spinerun r;
    std::string in;
    for (const auto &cmd : c.cmds)
        in += cmd + "\n";
    r.run({"-Y"}, in);
    std::string all = r.out;
    std::vector<std::string> got = replies(all);
    // The SHOW's reply is at the index of the last command, not at the end of the vector, where
    // the prompt after it adds an entry. With 3 commands and 4 prompts it is got[2]. A row that
    // changes the prompt leaves fewer "Palvex>" marks than commands, and then the whole output is
    // searched.
    std::string last = got.size() >= c.cmds.size() ? got[c.cmds.size() - 1] : all;
    for (const auto &l : c.lines) {
        SCOPED_TRACE(l);
        // The whole reply is printed on a failure, since a missing text is often there with
        // different spacing or another value.
        EXPECT_NE(last.find(l), std::string::npos) << last;
    }
}

// Registers one test per row of showcases, named from its label by the same rule as the Messages
// rows.
INSTANTIATE_TEST_SUITE_P(Set, Shows, testing::ValuesIn(showcases),
                         [](const testing::TestParamInfo<showcase> &i) {
                             std::string n;
                             // The label is read up to its terminating null, so it must be a real
                             // string and not a null pointer.
                             for (const char *p = i.param.what; *p; p++)
                                 n += isalnum((unsigned char)*p) ? *p : '_';
                             return n;
                         });
