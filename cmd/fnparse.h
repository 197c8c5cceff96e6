#pragma once
// The names of a server's GET request.
//
//   fnparse(list)   split list at blanks into sendlist (NULL-ended); the count of
//                   names, one empty name for an empty list, 0 when out of memory
int fnparse(char *list);
