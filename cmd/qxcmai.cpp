// Main program: start-up order and the interactive loop.
#include <cstdio>

int palvex_main(int argc, char **argv)
{
    (void)argc;
    (void)argv;
    std::printf("Palvex>");
    return 0;
}
