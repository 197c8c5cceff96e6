#pragma once
// Other programs run for the user: shell commands, the host commands the
// system names (each replaceable through the environment), printing, mail
// and commands on the line.
//
//   zshcmd(cmd)               run cmd through the command processor, or for "" an interactive
//                             command processor; 1 when it ended with status 0 (always for ""), else 0
//   zruncmd(cmd)              run cmd through the command processor; its exit status, -1 when it
//                             did not end normally or could not start
//   zhostcmd(kind, args, tail)  run the host command of a kind (HC_ below): the environment
//                             variable's value through the command processor when it is set, else
//                             the system's own program without one. args is a null-ended list, each
//                             entry one argument that nothing reinterprets (expand wildcards
//                             first); tail, when not null, is text the user typed for the command
//                             processor (switches, a redirection). Its exit status; ZH_KILLED ended
//                             by a signal; ZH_NOSTART it could not start (said on the console);
//                             ZH_NONE its variable is set to nothing, so nothing runs
//   zprintfile(opts, file)    print file with the print command; opts are split at blanks, each
//                             word one argument; 0 printed, -1 not
//   zmailfile(addr, file)     mail file to addr with the file's name as subject; 0 sent, -1 not
//   ttredirect(cmd)           run cmd with its standard handles on the line; 1 ended with 0
//
// Every command runs with the keyboard thread stopped and the console as the user had it,
// except under ttredirect, whose command has the line and leaves the console to the program.
enum { HC_DIR, HC_TYPE, HC_WHO, HC_PWD, HC_PING };
enum { ZH_KILLED = -1, ZH_NOSTART = -2, ZH_NONE = -3 };

int zshcmd(const char *cmd);
int zruncmd(const char *cmd);
int zhostcmd(int kind, const char *const *args, const char *tail);
int zprintfile(const char *options, const char *file);
int zmailfile(const char *address, const char *file);
int ttredirect(const char *cmd);
