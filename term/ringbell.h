#pragma once
// Console and terminal bells, as SET BELL chooses.
//
//   ringbell(kind)   kind 1 note, 2 warning, 3 error, anything else plain
//   bellflash        the visible bell: the updater shows the screen with colours swapped
extern int bellflash;

void ringbell(int kind);
