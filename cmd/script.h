#pragma once
// SCRIPT: the expect-send login script.
//
//   runscript(text)   1 when the script succeeded, 0 when it failed or was refused
int runscript(const char *text);
