#pragma once
// Named values of the command language: the macro table, the global
// variables \%! to \%~, the macro arguments \%0-\%9 of each level, and the
// arrays \&@[] and \&a[] to \&z[].
//
//   addmac(name, def)          store def under a macro, \%x or \&a[n] name;
//                              macro: its index; variable/element: 0; -1 bad
//                              name, full table or no memory; -2 element not
//                              declared or out of range; -4 no memory for it
//   addmmac(name, pieces)      store the concatenation of pieces (ended by "")
//   delmac(name)               delete a variable, an element or the macro of
//                              exactly that name; 0 deleted, negative otherwise
//   mlook(tab, name, n)        macro index by exact name or unique abbreviation;
//                              -1 none, -2 ambiguous, -3 empty name or n < 1
//   mlookexact(tab, name, n)   macro index by exact name; -1 none, -3 as above
//   mxlook(name)               the same over the macro table itself
//   varlookup(name)            stored text of \%x, \&a[n] or a macro; NULL if none
//   arrayref(text, &c, &n)     parse \&a[n]: 0 with letter and subscript, -9 reported
//   arraydcl(c, n)             declare with dimension n (0 undeclares); 0 or -1
//   chkarray(c, n)             dimension when declared and n in range; -1 not
//                              declared; -2 bad letter or n beyond the dimension
//   initvars()                 empty all of the above
//   allocmtab()                allocate an empty macro table; 0 or -1
//   copyargs(from, to)         \%0-\%9 of macro level from replace those of level
//                              to (level -1: the global \%0-\%9)
//   macpurge()                 drop macros that a guarded host command left
//                              behind, once the guard is off
//   macrunsitself(name)        1 for a name the program runs on its own (at exit,
//                              in FOR, WHILE and XIF, for a host's or the command
//                              line's commands), which no peer may define
#include <cstdint>

#define MAC_MAX   256   // macro table entries
#define MACLEVEL  50    // macro levels
#define NARGS     10    // \%0 to \%9
#define GVARS     94    // \%! to \%~
#define NARRAYS   27    // \&@ (stored as '`') and \&a to \&z
#define ARRAYREFLEN 20  // longest array reference and subscript

struct macentry {
    char *name;         // lower case, unique; NULL after the last entry
    char *def;          // NULL for an empty definition
    short flags;        // always 0 (copied into DO's keyword table)
};

extern macentry *macrotable;
extern int nmacros;

extern char *gvars[GVARS];                 // index: character - '!'
extern char *m_arg[MACLEVEL][NARGS];
extern int macroargc[MACLEVEL];
extern char **arrayptr[NARRAYS];           // index: letter - '`'
extern int arraydim[NARRAYS];

int addmac(char *name, const char *def);
int macrunsitself(const char *name);
int addmmac(char *name, const char **pieces);
int delmac(char *name);
int mlook(macentry *table, char *name, int n);
int mlookexact(macentry *table, char *name, int n);
int mxlook(char *name);
const char *varlookup(const char *name);
int arrayref(const char *text, int *letter, int *index);
int arraydcl(int letter, int n);
int chkarray(int letter, int index);
void initvars();
int allocmtab();
void copyargs(int from, int to);
void macpurge();
