#pragma once
// Server services: what the server does with a generic command (a G packet,
// dispatched by its letter) and with a host command (a C packet).
//
//   srvgeneric(a)        run the generic-command action a (20..35) of the state
//                        table on the command decoded into srvbuf; the action's
//                        result (PS_STAY, 0, 1 or -9)
//   syscmd(prefix, arg)  run prefix + arg through the command processor and send its
//                        output as a text transfer; 1 started (S sent), 0 not
//   cwd(arg)             change directory to the counted argument (empty: home), the new
//                        one in the ACK; 1, 0
//   sndspace(drive)      free space as a text transfer; the sinit result
//   sndtext(text)        text from memory (kept until the transfer ends) as a text
//                        transfer; the sinit result
//   remset(arg)          one REMOTE SET request: counted code, counted value; 1 done,
//                        0 unknown or refused
//   srvname(name)        1 when the server may use the peer's name: anything while CD
//                        is enabled, else only a plain name of this directory
extern const char *xtext;     // title of a text reply
extern int srvbinary;         // the file type a text reply set aside; -1 none (tinit restores it)

int srvgeneric(int a);
int syscmd(const char *prefix, const char *arg);
int cwd(const char *arg);
int sndspace(int drive);
int sndtext(const char *text);
int remset(const char *arg);
int srvname(const char *name);
