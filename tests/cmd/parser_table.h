/*
 * Gives each source file that includes it a private constant keyword table and its entry count,
 * which belong together as the table and length arguments of a lookup such as kwlookup.
 */
#pragma once
// An excerpt of the top-level command table, in its stored order (minput
// before mget, the "_" entries last), for the parser tests.
#include "cmd/parser.h"

// Rows with 3 in the last field are short forms carrying the value of a longer keyword: "redi"
// gives 83 like "redial", although "redirect" (96) also begins that way. Without such a row a
// shared prefix stays ambiguous, as "co" does between comment, connect and copy. Keep keywords
// with a common beginning next to each other, so that comparing neighbours can reveal the
// ambiguity.
static const kwentry cmdtab[] = {
    {"!", 31, 1},        {"#", 42, 1},          {":", 46, 1},        {"<", 96, 1},       {"@", 31, 1},
    {"apc", 95, 0},      {"asg", 55, 1},        {"ask", 53, 0},      {"askq", 54, 0},    {"assign", 55, 0},
    {"bye", 0, 0},       {"c", 3, 3},           {"cat", 38, 1},      {"cd", 5, 0},       {"check", 92, 0},
    {"clear", 1, 0},     {"close", 2, 0},       {"comment", 42, 0},  {"connect", 3, 0},  {"copy", 4, 0},
    {"cwd", 5, 1},       {"define", 6, 0},      {"delete", 7, 0},    {"dial", 40, 0},    {"directory", 8, 0},
    {"do", 50, 0},       {"e-packet", 79, 1},   {"echo", 10, 0},     {"else", 60, 1},    {"enable", 64, 0},
    {"end", 48, 0},      {"evaluate", 104, 0},  {"ex", 11, 3},       {"exit", 11, 0},    {"extproc", 42, 1},
    {"f", 12, 3},        {"finish", 12, 0},     {"fo", 72, 3},       {"for", 72, 0},     {"forward", 105, 1},
    {"get", 13, 0},      {"getc", 103, 0},      {"getok", 86, 0},    {"goto", 47, 0},    {"help", 14, 0},
    {"i", 15, 3},        {"if", 45, 0},         {"in", 15, 3},       {"increment", 57, 0}, {"input", 15, 0},
    {"introduction", 91, 0}, {"mail", 18, 0},   {"man", 14, 1},      {"minput", 100, 0}, {"mget", 13, 1},
    {"mmove", 109, 0},   {"move", 108, 0},      {"r", 25, 3},        {"read", 69, 0},    {"receive", 25, 0},
    {"red", 83, 3},      {"redi", 83, 3},       {"redial", 83, 0},   {"redirect", 96, 0}, {"reinput", 56, 0},
    {"remote", 26, 0},   {"rename", 27, 0},     {"replay", 38, 1},   {"resend", 101, 0}, {"return", 67, 0},
    {"rexx", 98, 0},     {"s", 28, 3},          {"send", 28, 0},     {"server", 29, 0},  {"set", 30, 0},
    {"show", 32, 0},     {"take", 36, 0},       {"xif", 74, 0},      {"z", 78, 1},       {"_assign", 88, 1},
    {"_define", 89, 1},  {"_getargs", 84, 1},   {"_putargs", 85, 1},
};
// Counted from the array itself, so added or removed rows need no change here.
static const int ncmd = sizeof cmdtab / sizeof cmdtab[0];
