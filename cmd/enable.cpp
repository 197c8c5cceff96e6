// ENABLE and DISABLE: the switches of the services a server offers.
#include "cmd/vars.h"

#include "cmd/dispatch.h"
#include "cmd/settings.h"

namespace {

// The server-function values of the ENABLE table and the switch of each.
struct srvswitch {
    int fn;
    int *flag;
};

const srvswitch switches[] = {
    {1, &en_cwd},  {2, &en_dir},  {3, &en_fin},  {4, &en_get},  {5, &en_hos},  {8, &en_sen},
    {9, &en_set},  {10, &en_spa}, {11, &en_typ}, {12, &en_who}, {13, &en_del}, {14, &en_bye},
    {15, &en_que}, {16, &en_asg}, {17, &en_cop}, {18, &en_ren},
};

}

int doenable(int cx, int fn)
{
    int on = cx == XXENA;
    int found = 0;
    for (const srvswitch &s : switches)
        if (fn == 0 || s.fn == fn) {
            *s.flag = on;
            found = 1;
        }
    success = found;
    return found;
}
