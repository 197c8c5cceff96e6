// Help for the SET parameters and the REMOTE commands, each row by its
// keyword in the SET or REMOTE table, and the lists that HELP SET and
// HELP REMOTE show alone.
#include "cmd/helptext.h"

// Holds the words that HELP shows for the SET parameters and the REMOTE commands, as constant data
// without any logic. With a keyword, the help comes from that keyword's row in sethelps or
// remhelps; without one, it comes from setlines or remlines. The two kinds of data mark their end
// differently: the tables export a row count, while the line lists export none and end with an
// empty string, so a blank line inside a list is written as a single space. The shared names link
// with other files because helptext.h declares them extern first; a const array is otherwise
// private to its file.
const char *const setlines[] = {
    "The SET command establishes communication, file transfer, script, terminal",
    "and other parameters. Type HELP SET followed by one of these for more:",
    " ",
    "  ATTRIBUTES        BACKGROUND        BELL              BLOCK-CHECK",
    "  BUFFERS           CARRIER           CASE              COMMAND",
    "  CONTROL-CHARACTER COUNT             DELAY             DIAL",
    "  DUPLEX            ESCAPE-CHARACTER  EXIT              FILE",
    "  FLOW-CONTROL      HANDSHAKE         HOST              INPUT",
    "  KEY               LANGUAGE          LINE              MACRO",
    "  MODEM-DIALER      MOUSE             NETWORK           OUTPUT",
    "  PARITY            PRINTER           PRIORITY          PROMPT",
    "  QUIET             RECEIVE           REPEAT            RETRY-LIMIT",
    "  SCRIPT            SEND              SERVER            SPEED",
    "  TAKE              TELNET            TERMINAL          TRANSFER",
    "  TRANSMIT          UNKNOWN-CHAR-SET  WINDOW-SIZE",
    " ",
    "SHOW tells the settings in effect.",
    "",
};

// Reached through the lines field of the "file" row in sethelps, so it can be static but has to be
// defined above that table. Each element is one printed line without a newline, which the printing
// side has to add. The commas matter: leave one out and the compiler joins two neighbouring
// strings into one long line without complaint. Explanations start at column 29 where the syntax
// is short enough, as for BYTESIZE, and the second line of COLLISION is indented by the same 29
// spaces; longer forms such as DISPLAY are followed by three spaces instead.
static const char *const setfilelines[] = {
    "Syntax: SET FILE parameter value",
    "How files are stored and sent:",
    "  BYTESIZE { 7, 8 }          strip the eighth bit of files sent, or keep it",
    "  CHARACTER-SET name         the character set of local text files",
    "  COLLISION option           what to do when an arriving file's name exists:",
    "                             BACKUP, OVERWRITE, APPEND, DISCARD, RENAME, UPDATE",
    "  DISPLAY { SERIAL, CRT, FULLSCREEN, NONE }   the transfer display",
    "  INCOMPLETE { DISCARD, KEEP }   what to do with a file that did not all come",
    "  NAMES { CONVERTED, LITERAL }   how file names are turned into common form",
    "  TYPE { TEXT, BINARY }      text files are translated; binary ones are not",
    "",
};

// The "terminal" row of sethelps points here in the same way. Unlike the FILE list, this one packs
// several parameters into a line, names some without their values, and sends the reader to SET
// TERMINAL ? for the rest, so it does not claim to be complete. New lines belong above the closing
// empty string, since that string is the end mark and text placed after it lies beyond the end of
// the list. To set a paragraph apart, use a string holding one space, as setlines does, and not an
// empty one, which would end the list early.
static const char *const setterminallines[] = {
    "Syntax: SET TERMINAL parameter value",
    "How CONNECT shows the host's output and sends your keys:",
    "  TYPE { VT52, VT100, VT102, VT220, ANSI }   the terminal to emulate",
    "  BYTESIZE { 7, 8 }, CHARACTER-SET name, CODE-PAGE n, LOCKING-SHIFT",
    "  COLOR, CURSOR, HEIGHT n, WIDTH n, SCROLLBACK n, STATUSLINE, WRAP",
    "  CR-DISPLAY, NEWLINE-MODE, ECHO, KEYPAD-MODE, ARROW-KEYS, ANSWERBACK",
    "  APC { ON, OFF, UNCHECKED }   application program commands from the host",
    "  DEBUG, SCREEN-UPDATE, DIRECTION, ROLL-MODE, MARGIN-BELL and more.",
    "Type SET TERMINAL ? for the full list.",
    "",
};

// Every row fills exactly one of the three fields after the keyword and leaves the other two null:
// "file" and "terminal" have a list, "line" has the function helpsetline, and the rest have a
// text. The values are positional, in the order keyword, text, lines, own. Adjacent literals are
// joined into one string, so each line but the last carries its own \n; without it two lines would
// run together. No text ends with a newline. In the syntax, braces hold a choice and brackets an
// optional part: { AUTO, OFF, ON [ seconds ] } allows ON alone or ON 30.
const kwhelp sethelps[] = {
    {"attributes", "Syntax: SET ATTRIBUTES name ON or OFF\n"
                   "Use or ignore each file attribute that travels in attribute packets:\n"
                   "ALL, BLOCKSIZE, CHARACTER-SET, DATE, DISPOSITION, LENGTH, TYPE and the\n"
                   "system identifiers.", nullptr, nullptr},
    {"background", "Syntax: SET BACKGROUND { OFF, ON }\n"
                   "ON: run without prompts and messages, as in the background; OFF: show\n"
                   "them, as at a keyboard. Palvex normally finds out by itself.", nullptr, nullptr},
    {"bell", "Syntax: SET BELL { ON, OFF, AUDIBLE, VISUAL }\n"
             "Whether the bell rings, and whether it sounds or flashes the screen.", nullptr, nullptr},
    {"block-check", "Syntax: SET BLOCK-CHECK { 1, 2, 3, BLANK-FREE-2 }\n"
                    "The packet check of file transfers: 1 a 6-bit checksum, 2 a 12-bit\n"
                    "checksum, 3 a 16-bit CRC, BLANK-FREE-2 a 12-bit checksum without blanks.", nullptr, nullptr},
    {"buffers", "Syntax: SET BUFFERS n1 n2\n"
                "The sizes of the send and receive packet buffers, which the packets of a\n"
                "whole window share.", nullptr, nullptr},
    {"carrier", "Syntax: SET CARRIER { AUTO, OFF, ON [ seconds ] }\n"
                "Whether the line's carrier signal is required: ON waits for it when the\n"
                "line is opened (up to the seconds), AUTO requires it only while CONNECTed.", nullptr, nullptr},
    {"case", "Syntax: SET CASE { ON, OFF }\n"
             "Whether INPUT and IF compare texts with upper and lower case apart.", nullptr, nullptr},
    {"command", "Syntax: SET COMMAND { BYTESIZE { 7, 8 }, RETRY { ON, OFF } }\n"
                "The size of the characters of commands, and whether a mistyped command is\n"
                "offered again for editing.", nullptr, nullptr},
    {"control-character", "Syntax: SET CONTROL-CHARACTER { PREFIXED, UNPREFIXED } { n, ALL }\n"
                          "Which control characters are sent prefixed in packets. Unprefixing\n"
                          "is faster, but only safe when the connection passes them.", nullptr, nullptr},
    {"count", "Syntax: SET COUNT number\n"
              "The counter that IF COUNT counts down in loops of command files and macros.", nullptr, nullptr},
    {"delay", "Syntax: SET DELAY number\n"
              "Seconds to wait before the first packet of a SEND, to get back to the\n"
              "other computer and start its RECEIVE.", nullptr, nullptr},
    {"dial", "Syntax: SET DIAL parameter value\n"
             "How DIAL works: DIRECTORY (the dialing directory), DISPLAY, HANGUP,\n"
             "INIT-STRING, KERMIT-SPOOF, MNP-ENABLE, PREFIX, SPEED-MATCHING, TIMEOUT,\n"
             "DIAL-COMMAND and the other modem strings.", nullptr, nullptr},
    {"duplex", "Syntax: SET DUPLEX { FULL, HALF }\n"
               "FULL: the other computer echoes what you type; HALF: Palvex shows it.", nullptr, nullptr},
    {"escape-character", "Syntax: SET ESCAPE-CHARACTER number\n"
                         "The control character (its code, 0 to 31, or 127) that gets you\n"
                         "back from CONNECT; Ctrl-] (29) by default.", nullptr, nullptr},
    {"exit", "Syntax: SET EXIT { STATUS number, WARNING { ON, OFF } }\n"
             "The program's return code when it ends, and whether EXIT asks first while\n"
             "a connection is open.", nullptr, nullptr},
    {"file", nullptr, setfilelines, nullptr},
    {"flow-control", "Syntax: SET FLOW-CONTROL { NONE, XON/XOFF, RTS/CTS }\n"
                     "How the line holds back data: not at all, with the characters XON\n"
                     "and XOFF, or with the RTS and CTS signals.", nullptr, nullptr},
    {"handshake", "Syntax: SET HANDSHAKE { NONE, XON, LF, BELL, CR, CODE n, ESC, XOFF }\n"
                  "The character that the other computer sends when it is ready for the\n"
                  "next packet, on half-duplex lines.", nullptr, nullptr},
    {"host", "Syntax: SET HOST hostname-or-address [ service ]\n"
             "Open a network connection of the type of SET NETWORK to the host; CONNECT\n"
             "and the transfer commands then use it. SET HOST alone closes it.", nullptr, nullptr},
    {"input", "Syntax: SET INPUT parameter value\n"
              "How INPUT waits: CASE, ECHO, TIMEOUT-ACTION { PROCEED, QUIT }, SILENCE and\n"
              "the default TIMEOUT.", nullptr, nullptr},
    {"key", "Syntax: SET KEY key-code [ definition ]\n"
            "Make a key send a character, a string, or run a keyboard verb (\\Kname)\n"
            "during CONNECT; without a definition the key is as it was. Use SHOW KEY to\n"
            "learn a key's code.", nullptr, nullptr},
    {"language", "Syntax: SET LANGUAGE name\n"
                 "The language whose rules translate the letters that a character set\n"
                 "lacks into others, in file transfers of text.", nullptr, nullptr},
    {"line", nullptr, nullptr, helpsetline},
    {"macro", "Syntax: SET MACRO { ECHO { ON, OFF }, ERROR { ON, OFF } }\n"
              "Whether the commands of macros are shown as they run, and whether a\n"
              "failing command ends the macro.", nullptr, nullptr},
    {"modem-dialer", "Syntax: SET MODEM-DIALER name\n"
                     "The kind of modem on the line, for DIAL and HANGUP; DIRECT for none.", nullptr, nullptr},
    {"mouse", "Syntax: SET MOUSE { ACTIVATE { ON, OFF }, BUTTON n [ ... ] action }\n"
              "Whether the mouse acts during CONNECT, and what its clicks and drags do.", nullptr, nullptr},
    {"network", "Syntax: SET NETWORK { TCP/IP, DECNET, NAMED-PIPE name, NETBIOS name }\n"
                "The kind of network that SET HOST and TELNET connect over.", nullptr, nullptr},
    {"output", "Syntax: SET OUTPUT PACING milliseconds\n"
               "How long OUTPUT waits between the characters it sends.", nullptr, nullptr},
    {"parity", "Syntax: SET PARITY { EVEN, ODD, MARK, SPACE, NONE }\n"
               "The parity of the characters on the line; with parity, file transfers\n"
               "send 8-bit data with a prefix.", nullptr, nullptr},
    {"printer", "Syntax: SET PRINTER [ name ]\n"
                "Where printed text goes: a file or device, added to; without a name, the\n"
                "system's printer.", nullptr, nullptr},
    {"priority", "Syntax: SET PRIORITY { REGULAR, FOREGROUND-SERVER, TIME-CRITICAL, IDLE }\n"
                 "The scheduling class of the terminal's threads.", nullptr, nullptr},
    {"prompt", "Syntax: SET PROMPT [ text ]\n"
               "The prompt at the command level; backslash codes in it are evaluated each\n"
               "time it is shown. Without a text, Palvex> again.", nullptr, nullptr},
    {"quiet", "Syntax: SET QUIET { ON, OFF }\n"
              "ON leaves out the informational messages and the transfer display.", nullptr, nullptr},
    {"receive", "Syntax: SET RECEIVE parameter value\n"
                "What Palvex asks of the other computer's packets: END-OF-PACKET,\n"
                "PACKET-LENGTH, PADDING, PAD-CHARACTER, START-OF-PACKET, TIMEOUT.", nullptr, nullptr},
    {"repeat", "Syntax: SET REPEAT { COUNTS { ON, OFF }, PREFIX code }\n"
               "Whether runs of a character are sent compressed, and the prefix for them.", nullptr, nullptr},
    {"retry-limit", "Syntax: SET RETRY-LIMIT number\n"
                    "How many times a packet is sent again before the transfer gives up.", nullptr, nullptr},
    {"script", "Syntax: SET SCRIPT ECHO { ON, OFF }\n"
               "Whether SCRIPT shows what it sends and receives.", nullptr, nullptr},
    {"send", "Syntax: SET SEND parameter value\n"
             "What Palvex sends in its packets: END-OF-PACKET, PACKET-LENGTH, PADDING,\n"
             "PAD-CHARACTER, START-OF-PACKET, TIMEOUT, PAUSE.", nullptr, nullptr},
    {"server", "Syntax: SET SERVER { DISPLAY { ON, OFF }, TIMEOUT seconds }\n"
               "Whether the server shows its transfers, and how often it wakes up while\n"
               "it waits for a command.", nullptr, nullptr},
    {"speed", "Syntax: SET SPEED number\n"
              "The speed of the line in bits per second, e.g. 2400, 9600, 19200, 38400.\n"
              "The line must be set first with SET LINE.", nullptr, nullptr},
    {"take", "Syntax: SET TAKE { ECHO { ON, OFF }, ERROR { ON, OFF } }\n"
             "Whether the commands of command files are shown as they run, and whether a\n"
             "failing command ends the command file.", nullptr, nullptr},
    {"telnet", "Syntax: SET TELNET parameter value\n"
               "TELNET options: ECHO (local or remote), NEWLINE-MODE, BINARY-MODE and the\n"
               "TERMINAL-TYPE told to the host.", nullptr, nullptr},
    {"terminal", nullptr, setterminallines, nullptr},
    {"transfer", "Syntax: SET TRANSFER { CHARACTER-SET name, LOCKING-SHIFT { ON, OFF, FORCED } }\n"
                 "The character set that text travels in during file transfers, and\n"
                 "whether locking shifts carry 8-bit text over 7-bit connections.", nullptr, nullptr},
    {"transmit", "Syntax: SET TRANSMIT parameter value\n"
                 "How TRANSMIT sends a file: ECHO, EOF, FILL, LINEFEED, LOCKING-SHIFT,\n"
                 "PAUSE, PROMPT.", nullptr, nullptr},
    {"unknown-char-set", "Syntax: SET UNKNOWN-CHAR-SET { DISCARD, KEEP }\n"
                         "What to do with an arriving file whose character set is unknown.", nullptr, nullptr},
    {"window-size", "Syntax: SET WINDOW-SIZE number\n"
                    "How many packets (1 to 32) may be sent before the first of them is\n"
                    "acknowledged: sliding windows.", nullptr, nullptr},
};
// Worked out by the compiler, so adding or removing a row needs no change here: with four 8-byte
// pointers in a row, 47 rows take 1504 bytes, and 1504 / 32 gives 47. It has to be computed in
// this file, because the header declares sethelps without a size and sizeof cannot be applied to
// such an array elsewhere. The grid in setlines does not follow by itself; a new parameter needs
// its name added there by hand, as well as its row above.
const int nsethelps = sizeof sethelps / sizeof sethelps[0];

// The same form as setlines: one string for each printed line, a single space for the blank line,
// and the empty string as the end mark, needed because no length is exported. Names stand in
// columns 11 characters wide after an indent of two, so the longest, DIRECTORY with 9 letters,
// still leaves two spaces before HELP, and six columns stay within 68 characters. The grid in
// setlines uses 18 instead, because CONTROL-CHARACTER alone takes 17. Keep to these widths when
// adding a name, or the columns below it no longer line up.
const char *const remlines[] = {
    "The REMOTE command sends a command to a Palvex server. Type HELP REMOTE",
    "followed by one of these for more:",
    " ",
    "  ASSIGN     CD         COPY       DELETE     DIRECTORY  HELP",
    "  HOST       LOGIN      LOGOUT     PALVEX     PRINT      PWD",
    "  QUERY      RENAME     SET        SPACE      TYPE       WHO",
    "",
};

// Every row here is a plain text, so its last two fields are null. This has to stay a table apart
// from sethelps, because a keyword can mean different things in the two: "host" there opens a
// network connection, while here it runs a command on the server's system. The rows are not in
// alphabetical order, as "palvex" stands between "host" and "login", so a search by keyword has to
// go through them one by one and cannot halve the table. Keywords are written in lower case,
// though the lists and the syntax lines show them in capitals.
const kwhelp remhelps[] = {
    {"assign", "Syntax: REMOTE ASSIGN variablename text\n"
               "Give a variable of the server a value.", nullptr, nullptr},
    {"cd", "Syntax: REMOTE CD [ directory ]\n"
           "Change the server's working directory (to its home without a name).", nullptr, nullptr},
    {"copy", "Syntax: REMOTE COPY source destination\n"
             "Copy a file on the server's computer.", nullptr, nullptr},
    {"delete", "Syntax: REMOTE DELETE filespec\n"
               "Delete files on the server's computer.", nullptr, nullptr},
    {"directory", "Syntax: REMOTE DIRECTORY [ filespec ]\n"
                  "List the server's files.", nullptr, nullptr},
    {"help", "Syntax: REMOTE HELP\n"
             "Show the list of services that the server offers.", nullptr, nullptr},
    {"host", "Syntax: REMOTE HOST command\n"
             "Run a command of the server's operating system and show what it prints.", nullptr, nullptr},
    {"palvex", "Syntax: REMOTE PALVEX command\n"
               "Run a Palvex command on the server.", nullptr, nullptr},
    {"login", "Syntax: REMOTE LOGIN user [ password [ account ] ]\n"
              "Log in to a server that asks for it.", nullptr, nullptr},
    {"logout", "Syntax: REMOTE LOGOUT\n"
               "Log out of the server, which goes on serving.", nullptr, nullptr},
    {"print", "Syntax: REMOTE PRINT file [ options ]\n"
              "Send a local file to be printed on the server's printer.", nullptr, nullptr},
    {"query", "Syntax: REMOTE QUERY { PALVEX, SYSTEM, USER } name\n"
              "Show the value of a variable of the server.", nullptr, nullptr},
    {"rename", "Syntax: REMOTE RENAME oldname newname\n"
               "Rename a file on the server's computer.", nullptr, nullptr},
    {"set", "Syntax: REMOTE SET parameter value\n"
            "Change a file or transfer setting of the server.", nullptr, nullptr},
    {"space", "Syntax: REMOTE SPACE [ directory ]\n"
              "Show the free disk space of the server's computer.", nullptr, nullptr},
    {"type", "Syntax: REMOTE TYPE file\n"
             "Show a file of the server's computer on your screen.", nullptr, nullptr},
    {"who", "Syntax: REMOTE WHO [ user ]\n"
            "Show who is logged in on the server's computer.", nullptr, nullptr},
};
// Counts the rows as nsethelps does, here 17, and likewise has to stay in the file that defines
// the array. It is the only bound a loop over remhelps has: the table has no closing row with a
// null keyword, so reading on to index 17 would go past its end.
const int nremhelps = sizeof remhelps / sizeof remhelps[0];
