#pragma once
// Help texts.
//
//   dohelp(value)        HELP for the command value (negative values returned as they are)
//   showhelptext(lines)  confirm, then print a list of lines ended by "" with paging; 0
//   introtext, newstext  INTRODUCTION and NEWS
extern const char *const introtext[];
extern const char *const newstext[];

int dohelp(int value);
int showhelptext(const char *const *lines);
