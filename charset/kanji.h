#pragma once
// Japanese conversions between the file's set (fcharset: JIS7, Shift-JIS,
// EUC, DEC Kanji) and the EUC transfer set. Both keep their state from file
// to file until their init runs.
//
//   kanjigetinit()          nothing pending, JIS7 input in roman
//   kanjigetc(getter)       the next EUC byte of the file read through getter; the
//                           getter's negative result (end, error) once the bytes before it are out
//   kanjiputinit()          nothing collected, output in roman
//   kanjiputc(c, putter)    one received EUC byte; the file's bytes go through putter;
//                           0, -1 when the putter failed
//   kanjiputend(putter)     at the end of the file: a lead byte still waiting for its
//                           second is written as it is; 0, -1
//
// Bytes that form no character (a lead without its trail, a trail out of
// range) pass one by one as they are, so nothing of the file is lost.
int kanjigetc(int (*getter)());
void kanjigetinit();
int kanjiputc(int c, int (*putter)(int c));
int kanjiputend(int (*putter)(int c));
void kanjiputinit();
