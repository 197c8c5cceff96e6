#pragma once
// Extended attributes: Linux "user." attributes, named here without that
// prefix, so nothing outside the user namespace is ever read or written.
//
//   xa_list(path, &names)       malloc'd NUL-separated names; bytes of the list, 0 none
//                               (also where the file system has none), -1 error
//   xa_get(path, name, &val)    malloc'd value; its length, -2 no such attribute (or none
//                               on this file system), -1 error
//   xa_set(path, name, v, len)  set one attribute; 0, -1
long xa_list(const char *path, char **names);
long xa_get(const char *path, const char *name, unsigned char **val);
int xa_set(const char *path, const char *name, const void *val, long len);
