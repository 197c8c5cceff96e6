// Least help boxes until CONNECT's help screens are built: no box, and no key taken.
#include "term/helpbox.h"

int conhelpbox(int)
{
    return ' ';
}
