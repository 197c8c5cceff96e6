// Help for the top-level commands, one row per command value that has help,
// in the order of values. TEST, ELSE, Z and the built-in _GETARGS, _PUTARGS,
// _ASSIGN and _DEFINE have none.
#include "cmd/dispatch.h"
#include "cmd/helptext.h"

// Holds the help of the top-level commands as constant data, which dohelp searches by command
// value. A row of cmdhelps gives its help as one string, as a list of lines, or as a function that
// takes over the rest of the command, as for CONNECT, HELP, REMOTE and SET. Lists go to
// showhelptext, which can pause after a screenful; strings go to showhelpmsg, which prints them
// whole. The lists stand before the table because its rows point to them. A check at the end stops
// the build when the rows break the rules that the search and the printing rely on.
static const char *const iflines[] = {
    "Syntax: IF [NOT] condition command",
    "Run the command when the condition is true (false with NOT). An ELSE",
    "command right after it runs when it is false. Conditions:",
    "  SUCCESS, FAILURE         the result of the previous command",
    "  DEFINED name             the macro or variable has a value",
    "  EXIST filename           the local file exists and can be read",
    "  DIRECTORY name           the directory exists",
    "  NEWER file1 file2        file1 is more recent than file2",
    "  COUNT                    SET COUNT, counted down by one, is not yet 0",
    "  BACKGROUND, FOREGROUND   how Palvex runs",
    "  REMOTE-ONLY              Palvex was started with -R",
    "  EQUAL word1 word2        the words are the same",
    "  LLT word1 word2          word1 sorts before word2 (LGT: after it)",
    "  NUMERIC word             the word is a decimal number",
    "  = n1 n2, < n1 n2, > n1 n2   comparisons of numbers",
    "Backslash codes in the condition and the command are evaluated first.",
    "",
};

// A doubled backslash in the source is one on the screen, so \\%a is shown as \%a. The percent
// signs need no doubling, because showhelptext passes each line as an argument to %s and not as
// the format. The empty string is the only thing that tells showhelptext where to stop: without it
// the loop would read past the array, and one placed between two lines would hide everything after
// it.
static const char *const definelines[] = {
    "Syntax: DEFINE name [ definition ]",
    "Define a macro or a variable (\\%a, or an array element \\&a[1]). The definition",
    "is stored as typed; backslash codes in it are evaluated each time it is used.",
    "The commands of a macro are separated by commas; a command that holds commas",
    "goes in braces. Without a definition, the macro or variable is removed.",
    "Run a macro with DO, or with its name as a command.",
    "",
};

// Mind the comma after each line. Where one is left out, the compiler joins the two neighbouring
// strings into one entry without an error, and their words run together on the screen. After the
// last line of text it matters more: the text would swallow the empty string behind it, and the
// list would have no end mark. The build check looks only at the rows of cmdhelps and does not
// look inside a list.
static const char *const loglines[] = {
    "Syntax: LOG { DEBUGGING, PACKETS, SESSION, TRANSACTIONS } [ filename [ { NEW, APPEND } ] ]",
    "Record debugging information, the file-transfer packets, the terminal session",
    "or the file transfers in the named file (by default debug.log, packet.log,",
    "session.log and transact.log). NEW starts the file afresh, APPEND adds to it.",
    "CLOSE ends the log.",
    "",
};

// The row is found by the command's value and not by the word typed, so the syntax line has to
// name the short form itself. MOVE's row describes its command as being like SEND, and MMOVE's
// does the same by way of MSEND. A change to what is said here about names or wildcards should
// therefore be checked against those rows too.
static const char *const sendlines[] = {
    "Syntax: SEND (or S) filespec [name]",
    "Send a local file, or several with a wildcard, to the other Palvex, which",
    "must be in RECEIVE or SERVER mode. A single file may be sent under another",
    "name. Related: MSEND (several file specifications), RESEND (finish an",
    "interrupted transfer), PSEND (from a position), MOVE (delete after sending).",
    "",
};

// Four lines and the blank one before them take 5 rows, so a 24-row screen shows this list without
// a pause; the question needs 22 rows in use. The longest list, iflines, has 16 lines and comes to
// 17 rows, which also fits. On a 16-row screen iflines would pause after its 13th line, when the
// count of 14 passes the limit of 13.
static const char *const showlines[] = {
    "Syntax: SHOW [ category ]",
    "Display the settings of a group, or other information: communications,",
    "file, protocol, terminal, macros, variables, network, modem, features.",
    "Type SHOW ? for a list of categories.",
    "",
};

// The columns are the command value, the text, the list and the function. A new row goes at the
// place its value demands and fills exactly one of the last three. The pieces of a text are joined
// by the compiler, so each piece but the last ends in \n; the last has none, because showhelpmsg
// adds the line end and a blank line. Two values with the same help need a row each: EXIT and QUIT
// carry the same words twice, and an edit to one must be repeated in the other. The table is
// constexpr so that the check below can read it during the build.
constexpr cmdhelp cmdhelps[] = {
    {XXBYE, "Syntax: BYE\n"
            "Shut down and log out a remote Palvex server.", nullptr, nullptr},
    {XXCLE, "Syntax: CLEAR [ { COMMAND-SCREEN, DEVICE, DEVICE-AND-INPUT, INPUT,\n"
            "                 SCROLLBACK, TERMINAL-SCREEN } ]\n"
            "Clear the named buffer or screen: the line's input buffer, the INPUT\n"
            "buffer, both (the default), the command screen, the terminal screen, or\n"
            "the terminal's scrollback.", nullptr, nullptr},
    {XXCLO, "Syntax: CLOSE { DEBUG-LOG, PACKET-LOG, SESSION-LOG, TRANSACTION-LOG,\n"
            "                READ-FILE, WRITE-FILE }\n"
            "Close the named log, or the file opened with OPEN READ or OPEN WRITE.", nullptr, nullptr},
    {XXCON, nullptr, nullptr, helpconnect},
    {XXCPY, "Syntax: COPY source destination\n"
            "Copy the local file source to the local file destination.", nullptr, nullptr},
    {XXCWD, "Syntax: CD [ directoryname ]\n"
            "Change the working directory; without a name, to your home directory\n"
            "(the HOME environment variable).", nullptr, nullptr},
    {XXDEF, nullptr, definelines, nullptr},
    {XXDEL, "Syntax: DELETE filespec\n"
            "Delete a local file, or several with a wildcard. RM is a synonym.", nullptr, nullptr},
    {XXDIR, "Syntax: DIRECTORY [ filespec ]\n"
            "List the local files of the current directory, or those that filespec\n"
            "names.", nullptr, nullptr},
    {XXDIS, "Syntax: DISABLE command\n"
            "Stop the server from carrying out a service for its client; the services\n"
            "are those of ENABLE.", nullptr, nullptr},
    {XXECH, "Syntax: ECHO text\n"
            "Show the text on the screen. Backslash codes in it are evaluated: \\7 rings\n"
            "the bell, \\%a shows the value of the variable \\%a, \\v(time) the time.", nullptr, nullptr},
    {XXEXI, "Syntax: QUIT (or EXIT) [ number ]\n"
            "Leave Palvex: the logs and the connection are closed, and the number is the\n"
            "program's return code (without it, the status of the program so far).", nullptr, nullptr},
    {XXFIN, "Syntax: FINISH\n"
            "Tell a remote Palvex server to leave server mode, without logging out.", nullptr, nullptr},
    {XXGET, "Syntax: GET filespec\n"
            "Ask a remote Palvex server to send the named file or files. Without a file\n"
            "name, GET asks for the remote name and then for the local name.", nullptr, nullptr},
    {XXHLP, nullptr, nullptr, helphelp},
    {XXINP, "Syntax:  INPUT n [ text ]\n"
            "Wait up to n seconds for the text to arrive on the communication line.\n"
            "SUCCESS when it came, FAILURE when the time ran out. Without a text, any\n"
            "character will do.", nullptr, nullptr},
    {XXLOG, nullptr, loglines, nullptr},
    {XXMAI, "Syntax: MAIL filename address\n"
            "Send a local file to the other Palvex, which mails it to the address.", nullptr, nullptr},
    {XXOUT, "Syntax: OUTPUT text\n"
            "Send the text out the communication line, as if typed. Backslash codes are\n"
            "evaluated: \\13 is a carriage return, \\b a BREAK, \\l a long BREAK.", nullptr, nullptr},
    {XXPAU, "Syntax: PAUSE [ number ]\n"
            "Do nothing for the number of seconds (1 when omitted). A key pressed\n"
            "meanwhile ends the pause, and the command fails.", nullptr, nullptr},
    {XXPRI, "Syntax: PRINT file [ options ]\n"
            "Print a local file; the options go to the system's print command.", nullptr, nullptr},
    {XXQUI, "Syntax: QUIT (or EXIT) [ number ]\n"
            "Leave Palvex: the logs and the connection are closed, and the number is the\n"
            "program's return code (without it, the status of the program so far).", nullptr, nullptr},
    {XXREC, "Syntax: RECEIVE [ name ]\n"
            "Wait for files from the other Palvex. They keep their own names, or the\n"
            "first one gets the name given; a directory name stores them all there.", nullptr, nullptr},
    {XXREM, nullptr, nullptr, helpremcmd},
    {XXREN, "Syntax: RENAME oldname newname\n"
            "Give a local file a new name.", nullptr, nullptr},
    {XXSEN, nullptr, sendlines, nullptr},
    {XXSER, "Syntax: SERVER\n"
            "Serve the other Palvex: send and receive files and carry out its REMOTE\n"
            "commands, until it sends FINISH or BYE.", nullptr, nullptr},
    {XXSET, nullptr, nullptr, helpsetcmd},
    {XXSHE, "Syntax: RUN [ command ]\n"
            "Run a command of the system's command processor; without a command, an\n"
            "interactive command processor (EXIT comes back to Palvex). PUSH and ! are\n"
            "synonyms.", nullptr, nullptr},
    {XXSHO, nullptr, showlines, nullptr},
    {XXSPA, "Syntax: SPACE\n"
            "Show the free space on the current disk.", nullptr, nullptr},
    {XXSTA, "Syntax: STATISTICS\n"
            "Show the counts and times of the last file transfer.", nullptr, nullptr},
    {XXTAK, "Syntax: TAKE filename\n"
            "Run the Palvex commands in the named file.", nullptr, nullptr},
    {XXTRA, "Syntax: TRANSMIT file\n"
            "Send a local file out the communication line as it is, without error\n"
            "checking, as if it were typed; SET TRANSMIT says how.", nullptr, nullptr},
    {XXTYP, "Syntax: TYPE file\n"
            "Show a local file on the screen.", nullptr, nullptr},
    {XXWHO, "Syntax: WHO [ user ]\n"
            "Show who is logged in on this computer, or what is known about a user.", nullptr, nullptr},
    {XXDIAL, "Syntax: DIAL phonenumber\n"
             "Dial the number with the modem of SET MODEM-DIALER, on the device of\n"
             "SET LINE, at the speed of SET SPEED. A name from the dialing directory\n"
             "(SET DIAL DIRECTORY) may stand for the number.", nullptr, nullptr},
    {XXSCRI, "Syntax: SCRIPT text\n"
             "Log in with an expect-send script: the text names, by turns, what to wait\n"
             "for and what to send; expect-send-expect within an expected field tries\n"
             "again with what follows the hyphen.", nullptr, nullptr},
    {XXCOM, "Syntax: COMMENT text\n"
            "The text is a comment, and is ignored. So is a command line that begins\n"
            "with ; or #.", nullptr, nullptr},
    {XXHAN, "Syntax: HANGUP\n"
            "Hang up the phone, or close the network connection.", nullptr, nullptr},
    {XXXLA, "Syntax: TRANSLATE file1 cs1 cs2 [ file2 ]\n"
            "Translate the local file1 from the character set cs1 to cs2, into file2,\n"
            "or onto the screen when file2 is omitted.", nullptr, nullptr},
    {XXIF, nullptr, iflines, nullptr},
    {XXLBL, "Syntax: :label\n"
            "A label in a command file or macro, for GOTO: a colon and the label's name,\n"
            "alone on its line or between commas.", nullptr, nullptr},
    {XXGOTO, "Syntax: GOTO label\n"
             "In a command file or macro, go on at the label, searching from the\n"
             "beginning of the file or macro.", nullptr, nullptr},
    {XXEND, "Syntax: END [ number [ message ] ]\n"
            "Leave the current command file or macro for the level above. Number 0\n"
            "(the default) leaves SUCCESS, anything else FAILURE; the message is shown.", nullptr, nullptr},
    {XXSTO, "Syntax: STOP [ number [ message ] ]\n"
            "Leave every command file and macro and come back to the prompt; the number\n"
            "and the message as for END.", nullptr, nullptr},
    {XXDO, "Syntax: [ DO ] macroname [ arguments ]\n"
           "Run a macro; its arguments are \\%1 to \\%9 inside it. DO may be left out\n"
           "when the macro's name is not the name of a command.", nullptr, nullptr},
    {XXPWD, "Syntax: PWD\n"
            "Show the name of the current working directory.", nullptr, nullptr},
    {XXASK, "Syntax: ASK variablename prompt\n"
            "Show the prompt, read a line from the keyboard and store it in the\n"
            "variable.", nullptr, nullptr},
    {XXASKQ, "Syntax: ASKQ variablename prompt\n"
             "As ASK, but what is typed is not shown: for passwords.", nullptr, nullptr},
    {XXASS, "Syntax: ASSIGN variablename text\n"
            "As DEFINE, but backslash codes in the text are evaluated now and the\n"
            "result is stored.", nullptr, nullptr},
    {XXREI, "Syntax: REINPUT n string\n"
            "Look for the string in what the last INPUT commands received, without\n"
            "reading the line again. SUCCESS when it is there.", nullptr, nullptr},
    {XXINC, "Syntax: INCREMENT variablename [ number ]\n"
            "Add the number (1 when omitted) to the value of the variable.", nullptr, nullptr},
    {XXDEC, "Syntax: DECREMENT variablename [ number ]\n"
            "Subtract the number (1 when omitted) from the value of the variable.", nullptr, nullptr},
    {XXWAI, "Syntax: WAIT n [ { CD, CTS, DSR, RI } ... ]\n"
            "Wait up to n seconds until the named modem signals are all on; a key ends\n"
            "the wait, and the command fails.", nullptr, nullptr},
    {XXVER, "Syntax: VERSION\n"
            "Show the version of this Palvex and its notice.", nullptr, nullptr},
    {XXENA, "Syntax: ENABLE capability\n"
            "Let the server carry out a service for its client: ALL, ASSIGN, BYE, CD,\n"
            "COPY, DELETE, DIRECTORY, FINISH, GET, HOST, QUERY, RENAME, SEND, SET, SPACE,\n"
            "TYPE, WHO.", nullptr, nullptr},
    {XXWRI, "Syntax: WRITE name text\n"
            "Write the text to DEBUG-LOG, ERROR, FILE (the OPEN WRITE file), PACKET-LOG,\n"
            "SCREEN, SESSION-LOG or TRANSACTION-LOG. Backslash codes are evaluated.", nullptr, nullptr},
    {XXRET, "Syntax: RETURN [ value ]\n"
            "Return from a macro to the level that ran it; the value is \\v(return)\n"
            "there.", nullptr, nullptr},
    {XXOPE, "Syntax: OPEN { READ, WRITE, APPEND, !READ, !WRITE } name\n"
            "Open a local file for READ, or for WRITE and WRITE-LINE (APPEND adds to\n"
            "it); !READ and !WRITE read from and write to a system command instead.", nullptr, nullptr},
    {XXREA, "Syntax: READ variablename\n"
            "Read the next line of the OPEN READ file into the variable. At the end of\n"
            "the file the command fails and the file is closed.", nullptr, nullptr},
    {XXDCL, "Syntax:  DECLARE arrayname[size]\n"
            "Make an array of size + 1 elements, \\&a[0] to \\&a[size]; its name is \\&\n"
            "and a letter. DECLARE with size 0 removes the array.", nullptr, nullptr},
    {XXFOR, "Syntax: FOR variablename initial final increment { commands }\n"
            "Run the commands with the variable going from the initial to the final\n"
            "value in steps of the increment.", nullptr, nullptr},
    {XXWHI, "Syntax: WHILE condition { commands }\n"
            "Run the commands as long as the condition is true; conditions as for IF.", nullptr, nullptr},
    {XXXIF, "Syntax: XIF condition { commands } [ ELSE { commands } ]\n"
            "An IF whose command lists are in braces, the commands separated by commas.", nullptr, nullptr},
    {XXERR, "Syntax: E-PACKET\n"
            "Send an error packet to the other Palvex, to end a transfer that is stuck.", nullptr, nullptr},
    {XXMSE, "Syntax: MSEND filespec [ filespec [ ... ] ]\n"
            "Send several files, each named, wildcards allowed, in one transaction.", nullptr, nullptr},
    {XXBUG, "Syntax: BUG\n"
            "How to report a problem and get technical support.", nullptr, nullptr},
    {XXRED, "Syntax: REDIAL\n"
            "Dial the number of the last DIAL command again.", nullptr, nullptr},
    {XXGOK, "Syntax: GETOK prompt\n"
            "Ask a question to be answered yes or no: SUCCESS for yes, FAILURE for no.", nullptr, nullptr},
    {XXTEL, "Syntax: TELNET [ host [ service ] ]\n"
            "Open a TCP/IP connection to the host, by name or address, on the service or\n"
            "port (telnet, 23, when omitted), and CONNECT to it. Without a host, go back\n"
            "to the connection that is open.", nullptr, nullptr},
    {XXPNG, "Syntax: PING [ IP-hostname-or-number ]\n"
            "See whether a TCP/IP host answers; by default the host of the connection.", nullptr, nullptr},
    {XXINT, "Syntax: INTRODUCTION\n"
            "A brief introduction to Palvex.", nullptr, nullptr},
    {XXCHK, "Syntax: CHECK name\n"
            "SUCCESS when this Palvex has the named feature (SHOW FEATURES lists them),\n"
            "FAILURE when it has not.", nullptr, nullptr},
    {XXMSL, "Syntax: MSLEEP [ number ]\n"
            "Do nothing for the number of milliseconds (100 when omitted).", nullptr, nullptr},
    {XXNEW, "Syntax: NEWS\n"
            "What is new in Palvex since the manual was printed.", nullptr, nullptr},
    {XXAPC, "Syntax: APC text\n"
            "Send the text to the host as an application program command.", nullptr, nullptr},
    {XXREDIR, "Syntax: REDIRECT command\n"
              "Run a local command with its standard input and output connected to the\n"
              "communication line. < is a synonym.", nullptr, nullptr},
    {XXWRL, "Syntax: WRITE-LINE name text\n"
            "As WRITE, with a line end after the text.", nullptr, nullptr},
    {XXREXX, "Syntax: REXX text\n"
             "Run the text as a REXX program. Its commands go to Palvex, as do those\n"
             "given to the functions Palvex() and QXCommand(); the program's result is\n"
             "\\v(rexx).", nullptr, nullptr},
    {XXMINP, "Syntax: MINPUT n text1 [ text2 [ ... ] ]\n"
             "Wait up to n seconds for any one of the texts; \\v(minput) tells which came.", nullptr, nullptr},
    {XXRSEN, "Syntax: RESEND filespec [name]\n"
             "Send the rest of a file whose transfer was interrupted, from where the\n"
             "other Palvex's copy ends.", nullptr, nullptr},
    {XXPSEN, "Syntax: PSEND filespec position [name]\n"
             "Send a file from the given byte position on.", nullptr, nullptr},
    {XXGETC, "Syntax: GETC variablename prompt\n"
             "Show the prompt and store the next key that is pressed in the variable.", nullptr, nullptr},
    {XXEVAL, "Syntax: EVALUATE expression\n"
             "Show the value of an integer arithmetic expression, e.g. EVALUATE 2*(3+4).", nullptr, nullptr},
    {XXFWD, "Syntax: FORWARD label\n"
            "As GOTO, but the label is searched for only after the current command.", nullptr, nullptr},
    {XXUPD, "Syntax: UPDATES [ keyword ]\n"
            "Show the documentation of the features added since the manual was\n"
            "published; with a keyword, search it for that keyword.", nullptr, nullptr},
    {XXBEEP, "Syntax: BEEP [ { ERROR, INFORMATION, WARNING } ]\n"
             "Sound the beep of that kind (INFORMATION when omitted).", nullptr, nullptr},
    {XXMOVE, "Syntax: MOVE filespec [name]\n"
             "As SEND, and each file is deleted once it was sent.", nullptr, nullptr},
    {XXMMOVE, "Syntax: MMOVE filespec [ filespec [ ... ] ]\n"
              "As MSEND, and each file is deleted once it was sent.", nullptr, nullptr},
};
// Worked out from the table, so a row can be added or removed without a second edit. The table has
// no end row, and this count is what stops the search in cmdhelpof. The division has to stand
// here, after the initializer, where the array's full size is known; a declaration of the array
// without a bound would not give sizeof anything to measure.
constexpr int ncmdhelps = sizeof cmdhelps / sizeof cmdhelps[0];

// Out of order, a row twice, or a row that is neither text, list nor help
// of its own stops the build.
static constexpr bool helpsinorder()
{
    // The first bad row ends the walk, and the failed build gives only the general message, not
    // the row. To find it, start with the row that was added or moved last. Each row is tested by
    // itself and against the one before it, so one pass is enough and the lists that rows point to
    // are not opened.
    for (int i = 0; i < ncmdhelps; i++) {
        const cmdhelp &h = cmdhelps[i];
        // Each comparison counts as 0 or 1, so the sum is the number of kinds of help the row has.
        // CONNECT's row gives 0 + 0 + 1 = 1 and passes; a row with both a text and a list gives 2,
        // an empty one 0, and both fail. The rule matters because dohelp tries the function first,
        // then the text, then the list: a second kind would never be shown, and a row with none
        // would hand showhelptext a null list to read from.
        if ((h.text != nullptr) + (h.lines != nullptr) + (h.own != nullptr) != 1)
            return false;
        // The first row has no neighbour before it, so i > 0 must be tested ahead of the index i -
        // 1. Using >= refuses equal values as well as falling ones: 4, 7, 7 stops at the third
        // row, and so does 4, 7, 5. Since every step must rise, comparing neighbours is enough to
        // rule out a repeated value anywhere in the table. The search itself goes row by row and
        // would work in another order, but it returns the first match, so a second row for the
        // same command would never be reached.
        if (i > 0 && cmdhelps[i - 1].cx >= h.cx)
            return false;
    }
    // Passing means that the rows present are well formed, not that every command has one. A
    // command value without a row still builds, and dohelp then answers that help is not available
    // and sets success to 0.
    return true;
}
// The order is that of the numbers behind the names, so renumbering the command values can fail
// this check although nothing here was edited; the rows must then be moved to match. It is
// evaluated by the compiler and costs nothing when the program runs. It has to follow the table
// and the function, because both must be complete before they can be used in a constant
// expression.
static_assert(helpsinorder(), "one help per command, in the order of values");
