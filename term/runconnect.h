#pragma once
// The terminal session and the terminal screen's size.
//
//   runconnect()   one CONNECT session; 1 when it ran, 0 refused (the reason printed)
//   ttgwsiz()      read the terminal screen's size; 1 when both are known
int runconnect();
int ttgwsiz();
