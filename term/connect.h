#pragma once
// The command screen around CONNECT.
//
//   ttgcwsiz()         read the command screen's size into cmd_rows, cmd_cols; 1 both known
//   getcmdattr()       the colour under the command-screen cursor
//   clearcmdscreen()   blank the command screen, cursor home
extern int cmd_rows;
extern int cmd_cols;

int ttgcwsiz();
void getcmdattr();
void clearcmdscreen();
