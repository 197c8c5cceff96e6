#pragma once
// The help texts, as data: one row per command, SET parameter or remote
// command that has help. A row holds one text, a list of lines, or a help
// of its own that prints more than a fixed text.
//
//   cmdhelps     the top-level commands, by command value, in the order of values
//   sethelps     the SET parameters, by their keyword in settab
//   remhelps     the REMOTE commands, by their keyword in remtab
//   helplines    HELP alone, after the herald and the notice line
//   connectlines HELP CONNECT, before the escape character's line
//   setlines     HELP SET alone: the parameters
//   remlines     HELP REMOTE alone: the remote commands
//   helpconnect(v), helpsetcmd(v), helpremcmd(v), helphelp(v), helpsetline(v)
//                the helps of their own (cmd/help.cpp); a parser result

struct cmdhelp {
    int cx;                          // the command's value
    const char *text;                // one text, or
    const char *const *lines;        // a list of lines, or
    int (*own)(int cx);              // a help of its own
};

struct kwhelp {
    const char *keyword;             // the keyword whose value it helps
    const char *text;
    const char *const *lines;
    int (*own)(int value);
};

extern const cmdhelp cmdhelps[];
extern const int ncmdhelps;
extern const kwhelp sethelps[];
extern const int nsethelps;
extern const kwhelp remhelps[];
extern const int nremhelps;

extern const char *const helplines[];
extern const char *const connectlines[];
extern const char *const setlines[];
extern const char *const remlines[];

int helpconnect(int cx);
int helpsetcmd(int cx);
int helpremcmd(int cx);
int helphelp(int cx);
int helpsetline(int value);
