#pragma once
// The emulated terminal types, indexed by tt_type.
//
//   termtypes/ntermtypes   {name, identification reply sent after ESC or CSI}; index only
//                          when 0 <= tt_type < ntermtypes
struct termtype {
    const char *name;
    const char *ident;
};

extern const termtype termtypes[];
extern const int ntermtypes;
