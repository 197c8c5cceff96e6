#pragma once
// What ThreadSanitizer's build cannot reproduce, for the few tests that rely on it; they
// skip in that build only, and the normal suite and the other sanitizers run them.
//
// - It runs a signal's handler late, from a point of its own: when the thread next passes
//   a call it intercepts, so never inside a read the kernel restarts or a loop in a library
//   it did not build; and with a signal mask of its own, so what the handler writes into
//   the interrupted context's mask (the must-complete sections' deferral) is lost, and a
//   time-out held back in such a section never comes.
// - It sees no order through a pseudo-terminal: what one thread did before it wrote to the
//   line is, to it, unordered with what another does after reading that.
#include <gtest/gtest.h>

#if defined(__SANITIZE_THREAD__)
#define SKIP_UNDER_THREAD_SANITIZER(why) GTEST_SKIP() << "under ThreadSanitizer: " << why
#else
#define SKIP_UNDER_THREAD_SANITIZER(why) (void)0
#endif
