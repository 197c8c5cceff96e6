#pragma once
// The files of a transfer: the input (file number 2) and the output (3).
//
//   openi(name)          open the file to send; 1 opened (or a memory source), 0 not
//   openo(name, a, f)    open the output for name with descriptor f; 1, 0
//   opena(name, a)       the receiver's open: backup of the old file, descriptor,
//                        log and display; 1, 0 (ermsgp says why)
//   opentrm(a)           text of an X transfer to the console; the open result
//   clsinf()             close the input, show the file's status; the close result
//   clsof(disp)          close the output; disp 0 a complete file, 1 an incomplete
//                        one, kept or discarded as SET INCOMPLETE says; the close result
//   clsfailed()          an error ends the transaction: the input is shown interrupted, the
//                        output closed as clsof(1), and neither counts as a complete file;
//                        the output's close result
#include <cstdint>
#include "sys/files/filenum.h"
#include "sys/files/xfattr.h"

extern int outopen;               // the output was opened: a partial file exists
extern int64_t outoldlen;         // its length before an append began, -1 a new file

int openi(const char *name);
int openo(const char *name, xfattr *a, fcb *f);
int opena(const char *name, xfattr *a);
int opentrm(xfattr *a);
int clsinf();
int clsof(int disp);
int clsfailed();
