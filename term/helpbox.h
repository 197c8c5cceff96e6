#pragma once
// CONNECT's help boxes, drawn as the virtual screen's popup.
//
//   conhelpbox(kind)     show box kind until a key is pressed; returns that key
int conhelpbox(int kind);
