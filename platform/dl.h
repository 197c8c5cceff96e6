#pragma once
// Shared libraries loaded at run time.
//
//   dl_load(path, err, errlen)  load a library by its path (every import bound now), or by a
//                               bare file name along the library search path; the handle,
//                               nullptr with the loader's reason in err
//   dl_entry(handle, name)      the address of an exported entry point, nullptr when missing
#include <cstddef>

void *dl_load(const char *path, char *err, size_t errlen);
void *dl_entry(void *handle, const char *name);
