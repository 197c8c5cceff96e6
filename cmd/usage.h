#pragma once
// The command-line usage text (-h).
//
//   showusage()   prints "Usage: ", the program name and the option summary
void showusage();
