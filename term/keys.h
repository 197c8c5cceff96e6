#pragma once
// The terminal's key map and key-definition strings.
//
//   keymap       KMSIZE entries: a character, 0x4000 + a verb, else undefined
//   macrotab     KMSIZE key-definition strings (heap), NULL for none
//   keymapinit() the default bindings   keynaminit()  the key names
#define KMSIZE 1024

extern unsigned short *keymap;
extern char **macrotab;

void keymapinit();
void keynaminit();
