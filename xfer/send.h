#pragma once
// Sending files: the transaction's file counters and the close of the input.
//
//   clsinf()   close file 2 (or end a memory source); the close result
#include <cstdint>

extern int64_t fsize;       // size of the current file, -1 unknown
extern int64_t totchars;    // file characters of the transaction
extern int filecount;       // files begun
extern int filesfailed;     // files not transferred

int clsinf();
