// Shared libraries loaded at run time, through the dynamic loader.
#include "platform/dl.h"

#include <cstdio>
#include <dlfcn.h>

void *dl_load(const char *path, char *err, size_t errlen)
{
    void *h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!h && errlen) {
        const char *why = dlerror();
        std::snprintf(err, errlen, "%s", why ? why : path);
    }
    return h;
}

void *dl_entry(void *handle, const char *name)
{
    dlerror();
    return dlsym(handle, name);
}
