#pragma once
// Settings a peer makes before it starts, as SET would make them, named by
// their globals: "bctr=3 rtimo=1 bufs=289000". The transfer tests and the
// transfer benchmark make their peers' settings through this one table.
//
//   peersettings(list, &bad)   make every setting of list; false, with the first
//                              unknown or malformed item in bad, when one is not known
#include <string>

bool peersettings(const char *list, std::string *bad);
