#include "cmd/settings.h"

// --- command language ---

int success = 1;


// --- line ---


// --- file transfer ---


// --- files ---

int binary = 0;
int fncact = 2;
int lblfeatures = 0x47;


// --- terminal ---

