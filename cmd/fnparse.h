#pragma once
// The names of a server's GET request.
//
//   fnparse(list)   split list at blanks (runs of them are one separator; "\ " and the
//                   backslash escapes are part of a name) into sendlist, NULL-ended; fspec
//                   keeps the list's first characters. The count of names: at most 99, the
//                   rest ignored; one empty name for an empty list, and when out of memory
int fnparse(char *list);
