#pragma once
// A limit on every test of a test program: a test that is still running
// after it (60 s unless it asks for more) is blocked somewhere, and the
// program ends at once with a message that names it, instead of the suite's
// time-out ending it without a word. Linked into every test program.
//
//   watchdog_allow(ms)   the running test may take ms more from now
void watchdog_allow(long ms);
