#pragma once
// Child processes of a test, waited for with a limit, so that a child that
// hangs fails its test instead of holding it until the suite's time-out.
//
//   waitchild(pid, ms)   the child's exit status, 128 + the signal when one ended it;
//                        -1 when it had not ended within ms (it is then killed and reaped)
//   endchild(pid)        kill and reap a child that is no longer wanted
#include <sys/types.h>

int waitchild(pid_t pid, long ms);
void endchild(pid_t pid);
