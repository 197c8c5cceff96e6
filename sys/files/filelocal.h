#pragma once
// State shared between the files of the file layer, not used outside it.
#include <cstdint>

void zinreset();                  // forget what file 2 had read ahead
void zoutreset();                 // empty file 3's buffer, start a new labeled receive
int zoutclose();                  // file 3 closing: dump, then a CR held back; 0, -1
int zlblclose(int apply);         // file 3 closed: apply a received label (when apply); 0, -1 label incomplete or bad
void rtolconv(const char *remote, char *local, int confine);   // zrtol, optionally without confining

extern uint32_t zealistsize;      // bytes allocated for pFEAList (the list's own size word may lie)
extern unsigned char *lbl_sendpos;
extern unsigned char *lbl_recvpos;

uint32_t get32(const unsigned char *p);
uint16_t get16(const unsigned char *p);
void put32(unsigned char *p, uint32_t v);
void put16(unsigned char *p, uint16_t v);
void zcopystr(char *dst, const char *src, int size);   // bounded copy, always terminated
const char *zbasename(const char *path);               // after the last "/"
