// The program's entry; everything else lives in the core library so the
// unit tests link the same code.
int palvex_main(int argc, char **argv);

int main(int argc, char **argv)
{
    return palvex_main(argc, argv);
}
