// A test's forked child (no exec) inherits the allocator as it was at the fork, and
// under LeakSanitizer a lock another thread held then never comes free: the child's
// leak check at exit waits for it for ever. The leak check runs in the test program
// itself and in every palvex it starts, so a forked child goes without.
#include <unistd.h>

namespace {
const pid_t testprogram = getpid();
}

extern "C" int __lsan_is_turned_off()
{
    return getpid() != testprogram;
}
