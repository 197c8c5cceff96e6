// Start-up that reports success and clean-up that does nothing.
int os2_netinit() { return 0; }
void netcleanup() {}
