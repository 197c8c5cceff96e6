#pragma once
// System commands through the command processor ($SHELL, else /bin/sh).
//
//   zshcmd(cmd)               run cmd, or an interactive command processor for ""; 1
//   zruncmd(cmd)              run cmd; its exit status
//   zprintfile(opts, file)    print file with the print command's options; 0, -1 not printed
//   zcanprint()               1 when a received file can be printed, else 0
//   ttredirect(cmd)           run cmd with its standard handles on the line; 1 ended with 0
//                             (the line's receive queue, ser_rxstop, must not run meanwhile:
//                             it would take the command's input)
int zshcmd(const char *cmd);
int zruncmd(const char *cmd);
int zprintfile(const char *options, const char *file);
int zcanprint();
int ttredirect(const char *cmd);
