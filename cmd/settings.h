#pragma once
// Settings and shared state: one plain global each, written by the SET
// commands and the command-line options, read directly by their users.
// Each group is kept by the module that uses it most.
#include <cstdint>

// --- command language ---

extern int success;          // result of the last command (IF SUCCESS / FAILURE)
extern int cmdmask;          // mask on every typed command character: 0x7F, or 0xFF for 8-bit (SET COMMAND BYTESIZE)


// --- line ---


// --- file transfer ---


// --- files ---


// --- terminal ---

extern int tt_bell;          // SET BELL: 0 none, 1 audible, 2 visible, 5 system sounds

