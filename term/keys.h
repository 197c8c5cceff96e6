#pragma once
// The terminal's key map, key-definition strings and keyboard verbs.
//
//   keymap       KMSIZE entries: a character, 0x4000 + a verb, else undefined
//   macrotab     KMSIZE key-definition strings (heap), NULL for none
//   kverbs/nkverbs  the keyboard verbs by name, in lookup order
//   kverbname(v) the first name of verb v, NULL when none has it
//   keymapinit() the default bindings   keynaminit()  the key names
#include "cmd/parser.h"

#define KMSIZE 1024

extern unsigned short *keymap;
extern char **macrotab;
extern const kwentry kverbs[];
extern const int nkverbs;

const char *kverbname(int v);
void keymapinit();
void keynaminit();
