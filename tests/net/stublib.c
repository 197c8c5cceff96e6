/* A socket library that is broken in one way, for the binding tests:
   built without qx_inet_ntoa (STUB_NO_NTOA) or with an initialisation
   that fails (STUB_INIT_FAILS). Nothing here is ever called for real. */
int qx_sockinit(void)
{
#ifdef STUB_INIT_FAILS
    return -1;
#else
    return 0;
#endif
}
int qx_connect(void) { return -1; }
int qx_bind(void) { return -1; }
int qx_listen(void) { return -1; }
int qx_accept(void) { return -1; }
int qx_ioctl(void) { return -1; }
int qx_recv(void) { return -1; }
int qx_select(void) { return -1; }
int qx_send(void) { return -1; }
int qx_setsockopt(void) { return -1; }
int qx_socket(void) { return -1; }
int qx_soclose(void) { return -1; }
void *qx_gethostbyname(void) { return 0; }
void *qx_getservbyname(void) { return 0; }
unsigned qx_inet_addr(void) { return 0xFFFFFFFFu; }
#ifndef STUB_NO_NTOA
char *qx_inet_ntoa(void) { return 0; }
#endif
