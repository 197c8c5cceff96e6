#pragma once
// A wake-up channel that a signal handler can post and a thread waits on.
//
//   wakeup_init()   make the channel; 0, or -1
//   wakeup_post()   wake the waiter; safe inside a signal handler
//   wakeup_wait()   wait until posted (one post each); 0, or -1 when the channel is gone
//
// Wakers: pipes that end a poll, any number of them.
//   platform_waker_open(w)   a waker, w[0] the end to poll; 0, else -1 (w then holds -1, -1)
//   platform_waker_post(w)   post it; posts stay until taken (safe in a signal handler)
//   platform_waker_take(w)   take every post
//   platform_waker_close(w)  close it; w holds -1, -1 again
int wakeup_init();
void wakeup_post();
int wakeup_wait();

int platform_waker_open(int waker[2]);
void platform_waker_post(const int waker[2]);
void platform_waker_take(const int waker[2]);
void platform_waker_close(int waker[2]);
