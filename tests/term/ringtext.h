#pragma once
// The text of a line of the virtual screen's ring, as the screen tests compare it.
//
//   ringtext(idx)   ring line idx (taken modulo the ring's size), without trailing blanks
#include <string>

#include "term/vscrn.h"

inline std::string ringtext(long idx)
{
    const videoline &l = vscrn.lines[idx % vscrn.linecount];
    std::string s;
    for (int i = 0; i < l.width; i++)
        s += (char)l.cells[i].c;
    return s.substr(0, s.find_last_not_of(' ') + 1);
}
