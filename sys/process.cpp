// Commands bound to streams: the program keeps one end of a pipe, the
// command has the other as its standard input or its standard output and error.
#include "sys/process.h"

#include <cstring>
#include "platform/fs.h"
#include "platform/proc.h"

// Which command is behind which stream, so its close can wait for it.
enum { NPOPEN = 16 };
static struct {
    FILE *f;
    int pid;
} popenpid[NPOPEN];

// The stream on our end of the pipe, recorded for os2_pclose.
static FILE *keep(int fd, int pid, const char *mode)
{
    int slot = -1;
    for (int i = 0; i < NPOPEN; i++)
        if (!popenpid[i].f) {
            slot = i;
            break;
        }
    FILE *f = slot < 0 ? nullptr : fdopen(fd, mode);
    if (!f) {
        fs_close(fd);
        proc_wait(pid);
        return nullptr;
    }
    popenpid[slot].f = f;
    popenpid[slot].pid = pid;
    return f;
}

static int freeslot()
{
    for (int i = 0; i < NPOPEN; i++)
        if (!popenpid[i].f)
            return 1;
    return 0;
}

FILE *os2_popen(const char *cmd, const char *mode)
{
    if (!freeslot() || !cmd)
        return nullptr;
    int towrite = strcmp(mode, "w") == 0;
    int fd, pid;
    if (proc_popen(cmd, towrite, &fd, &pid) != 0)
        return nullptr;
    return keep(fd, pid, towrite ? "w" : "r");
}

FILE *os2_popenv(const char *const *argv)
{
    if (!freeslot() || !argv || !argv[0])
        return nullptr;
    int fd, pid;
    if (proc_popenv(argv, &fd, &pid) != 0)
        return nullptr;
    return keep(fd, pid, "r");
}

int os2_pclose(FILE *f)
{
    int pid = 0;
    for (int i = 0; i < NPOPEN; i++)
        if (popenpid[i].f == f) {
            pid = popenpid[i].pid;
            popenpid[i].f = nullptr;
            popenpid[i].pid = 0;
            break;
        }
    int closed = fclose(f);
    if (!pid)
        return closed == 0 ? 0 : -1;
    return proc_wait(pid);
}
