// Empty translation matrices until the character sets are built: every
// byte passes unchanged.
#include "charset/xlat.h"

csfunc sndxlat[NXFERCS][NFILECS];
csfunc rcvxlat[NXFERCS][NFILECS];
void (*cs2sink)(int c) = nullptr;
