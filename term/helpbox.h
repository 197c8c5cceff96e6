#pragma once
// CONNECT's help boxes, drawn as the virtual screen's popup over the session. The key lines
// name the keys the user's own key and mouse maps bind (helpkeys, helpmouse).
//
//   conhelpbox(kind)       show box kind 0..5 until a key is pressed; returns that key's
//                          key-map value (-1 when the session ended first)
//   helpbox(kind)          build box kind, cut to the screen (the caller owns it); NULL
//                          without memory
//   boxnew(w)              a box of content width w with its top frame row; the rows
//                          added make its height
//   boxline(box, text)     one framed text row (text beyond the width is cut)
//   boxend(box)            the bottom frame row
//   boxclip(box, rows, cols)   cut a box taller or wider than the screen, frame kept
// Kinds: 0 important keys, 1 scrollback keys, 2 mark-mode keys, 3 compose sequences,
// 4 escape commands, 5 mouse actions.
#include "term/vscrn.h"

int conhelpbox(int kind);
popupbox *helpbox(int kind);
popupbox *boxnew(int width);
void boxline(popupbox *box, const char *text);
void boxend(popupbox *box);
void boxclip(popupbox *box, int rows, int cols);
