#pragma once
// Transfer files: the close of the output.
//
//   clsof(disp)   close file 3; disp 1 discards an incomplete file; the close result
int clsof(int disp);
