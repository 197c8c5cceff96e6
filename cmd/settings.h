#pragma once
// Settings and shared state: one plain global each, written by the SET
// commands and the command-line options, read directly by their users.
// Each group is kept by the module that uses it most.
#include <cstdint>

// --- command language ---

extern int success;          // result of the last command (IF SUCCESS / FAILURE)


// --- line ---


// --- file transfer ---


// --- files ---

extern int lblfeatures;     // labeled-file features restored: 1 read-only, 2 hidden, 4 system, 0x20 archived, 0x40 EAs


// --- terminal ---

