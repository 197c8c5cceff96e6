#pragma once
// A wake-up channel that a signal handler can post and a thread waits on.
//
//   wakeup_init()   make the channel; 0, or -1
//   wakeup_post()   wake the waiter; safe inside a signal handler
//   wakeup_wait()   wait until posted (one post each); 0, or -1 when the channel is gone
int wakeup_init();
void wakeup_post();
int wakeup_wait();
