#pragma once
// Command parser: keyword tables and lookup, the field reader that owns the
// command buffer (echo, editing, quoting, comments, completion and help
// requests, recall, re-parse), and the field parsers that command handlers
// call one field at a time, finishing with cmcfm.
//
// Keyword lookup
//   kwlookup(tab, word, n, &x)  value of the entry word selects (exact, else a prefix not
//                               shared with the next entry); x its index; -1 none, -2 ambiguous,
//                               -3 empty word or n < 1; lower-cases word in place
//   kwexact(tab, word, n)       value of the entry equal to word (any case); -1 none, -3 empty
//   strlower(s)                 lower-case s in place; its length
//   isdigits(s)                 1 when every character is a digit (an empty text counts)
//   xxstrcmp(a, b, n)           -1, 0, 1 over n characters ignoring case; null is ""
//
// Field reader
//   cmbufsetup()                allocate the parser buffers and the recall ring; -1 no memory
//   cmrecallinit(n)             new empty recall ring of n commands (none for n <= 0); 1 ok, 0 no memory
//   cmstart(echo)               begin a new command: empty every buffer, cmflgs -5
//   cmreset()                   re-parse the command buffer from its first field
//   gtword()                    next field into atmbuf; GW_* or CM_REPARSE, CM_EOF, CM_REPORTED
//   ungword()                   push the field back; the next gtword returns it without its first character
//   cmsetatom(s)                copy one field of s into atmbuf; its length
//   addbuf(s)                   type s and a blank into the command buffer; characters of s copied
//   pushcmd()                   unread rest of the command into savbuf, pointers reset
//   cmpush() / cmpop()          save / restore the whole parser state; -1 stack full or empty
//   cmgetquote() / cmsetquote(f)  command quoting (backslash, comments, ?) on or off
//   cmsetprompt(s)              the prompt template (at most 255 characters)
//   cmgetprompt(buf, size)      copy the template into buf, always terminated
//   prompt(f)                   evaluate the template with f and print it as "\r%s"
//   hlpaddcol(word) / hlpflush()  ? help words in columns
//   untabify(s)                 tabs to blanks in place
//
// Field parsers (f: the evaluator for backslash notation, or null for literal fields)
//   cmkey2(tab, n, help, def, tok, f)   keyword value; CM_TOKEN when the field begins with a
//                                       character of tok, CM_NOKEY / CM_ERROR when tok was given
//                                       and nothing matched
//   cmkey(tab, n, help, def, f)         cmkey2 without token characters
//   cmnum(help, def, radix, &n, f)      0 with a decimal number in n; CM_ERROR when not a number
//   cmfld(help, def, &s, f)             0 or 1 (the terminator) with one word in s; CM_EMPTY
//   cmtxt(help, def, &s, f)             the rest of the line in s
//   cmifi(help, def, &s, &wild, dirs, f)  an existing input file (wildcards allowed); wild 1 for several
//   cmifile(help, def, &s, &wild, f)    cmifi with directories refused
//   cmofi(help, def, &s, f)             an output file name; 2 when it is a directory
//   cmdir(help, def, &s, f)             a directory name; 2 when it holds wildcards
//   cmcfm()                             0 when the command has ended, else "?Not confirmed"
//   cmtokchk(tok)                       first character of the atom when it is in tok, else 0
//   chknum(s)                           1 when s is a signed decimal number
//   xxesc(&s)                           value 0-255 of the backslash number at s, s moved past it; -1 none
//   hexval(c)                           0-15 for a hexadecimal digit, else -1
//
// Out texts point into atmbuf, atxbuf or cmdbuf and stay valid until the
// next field is parsed.
#include <cstdint>

#define CMDBL 4072      // command buffer: characters of text, not counting the NUL
#define ATMBL 256       // atom and work buffers, the NUL included
#define PROMPTL 256     // evaluated prompt, the NUL included
#define HLPBL 100       // one line of ? help columns
#define CMDDEP 21       // saved parser states (cmpush)

// kwentry flags
#define KW_HIDDEN 1     // never listed by ? help
#define KW_ABBREV 2     // an abbreviation that completion replaces by the full keyword

struct kwentry {
    const char *keyword;    // lower case
    int32_t value;          // what the lookup returns; synonyms share one
    int32_t flags;          // KW_HIDDEN, KW_ABBREV
};

// cmresult: a value of 0 or more, or one of these
enum {
    CM_REPARSE = -1,        // the user edited back into an earlier field
    CM_ERROR = -2,          // invalid field; the caller prints its message
    CM_EMPTY = -3,          // empty field and no default
    CM_EOF = -4,            // end of command input
    CM_TOKEN = -5,          // the field begins with a token character (pushed back)
    CM_NOKEY = -6,          // no keyword matched, tokens allowed, the field ended the line
    CM_REPORTED = -9        // the message has been printed
};

// gwresult: how gtword ended a field, kept in cmflgs (-5 at the start of a command)
enum { GW_BLANK = 0, GW_EOL = 1, GW_ESC = 2, GW_HELP = 3 };

// The evaluator: copies src to *dest with backslash notation expanded,
// writing at most *space bytes (the NUL included), leaves *dest at the NUL
// and lowers *space; negative on failure.
typedef int (*cmevalfn)(const char *src, char **dest, int *space);

extern char *cmdbuf;    // the command being read (CMDBL + 1 bytes)
extern char *savbuf;    // a command pushed back by pushcmd, run next
extern char *atmbuf;    // the current field as gtword left it
extern char *atxbuf;    // where the parse functions' evaluator writes (CMDBL + 1 bytes)
extern int cmflgs;      // gwresult of the last field, -5 at the start, -2 after an error
extern int cm_recall;   // commands kept for recall (SET COMMAND RECALL-BUFFER-SIZE)
extern int on_recall;   // finished keyboard lines go into the recall ring (ASK turns it off)

int kwlookup(const kwentry *table, char *word, int n, int *x);
int kwexact(const kwentry *table, const char *word, int n);
int strlower(char *s);
int isdigits(const char *s);
int xxstrcmp(const char *a, const char *b, int n);

int cmbufsetup();
int cmrecallinit(int n);
void cmstart(int echo);
void cmreset();
int gtword();
void ungword();
int cmsetatom(const char *s);
int addbuf(const char *s);
void pushcmd();
int cmpush();
int cmpop();
int cmgetquote();
void cmsetquote(int flag);
void cmsetprompt(const char *s);
void cmgetprompt(char *buf, int size);
void prompt(cmevalfn f);
void hlpaddcol(const char *word);
void hlpflush();
void untabify(char *s);

int cmkey2(const kwentry *table, int n, const char *help, const char *def, const char *tok, cmevalfn f);
int cmkey(const kwentry *table, int n, const char *help, const char *def, cmevalfn f);
int cmnum(const char *help, const char *def, int radix, int *n, cmevalfn f);
int cmfld(const char *help, const char *def, char **out, cmevalfn f);
int cmtxt(const char *help, const char *def, char **out, cmevalfn f);
int cmifi(const char *help, const char *def, char **out, int *wild, int dirflg, cmevalfn f);
int cmifile(const char *help, const char *def, char **out, int *wild, cmevalfn f);
int cmofi(const char *help, const char *def, char **out, cmevalfn f);
int cmdir(const char *help, const char *def, char **out, cmevalfn f);
int cmcfm();
int cmtokchk(const char *tok);
int chknum(const char *s);
int xxesc(const char **s);
int hexval(int c);
