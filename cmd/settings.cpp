#include "cmd/settings.h"

// --- command language ---

int success = 1;


// --- line ---


// --- file transfer ---


// --- files ---

int lblfeatures = 0x47;


// --- terminal ---

