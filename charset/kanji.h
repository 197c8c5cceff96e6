#pragma once
// Japanese conversions between the file's set and EUC.
//
//   kanjigetinit(), kanjigetc(getter)   the file being sent as EUC bytes
//   kanjiputinit(), kanjiputc(c, putter)  received EUC bytes into the file's set
int kanjigetc(int (*getter)());
void kanjigetinit();
int kanjiputc(int c, int (*putter)(int c));
void kanjiputinit();
