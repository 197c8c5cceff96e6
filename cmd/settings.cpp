#include "cmd/settings.h"

// --- command language ---

int success = 1;
int cmdmask = 0x7F;


// --- line ---


// --- file transfer ---


// --- files ---


// --- terminal ---

int tt_bell = 1;

