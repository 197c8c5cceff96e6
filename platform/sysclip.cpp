// The system clipboard: the X11 CLIPBOARD selection when a display is reachable (this
// program owns it after a put and serves it from a thread of its own), else a file.
#include "platform/sysclip.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/localsock.h"
#include "platform/wakeup.h"

#define XWAIT_MS 1000          // an owner that has not answered by then never will

// --- the file ---

const char *sysclip_file()
{
    static std::string path;
    path = std::string(platform_runtime_dir()) + "/palvex.clipboard";
    return path.c_str();
}

static char *fileget()
{
    int fd = open(sysclip_file(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? strdup("") : nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        close(fd);
        return nullptr;
    }
    std::string text;
    char buf[8192];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            text.append(buf, (size_t)n);
    close(fd);
    if (n < 0)
        return nullptr;
    return strdup(text.c_str());
}

static int fileput(const char *text)
{
    // Written beside and renamed over, so a reader never sees half a text.
    std::string tmp = std::string(sysclip_file()) + ".new";
    unlink(tmp.c_str());
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    long len = (long)strlen(text);
    int ok = fs_write(fd, text, len) == len && fsync(fd) == 0;
    if (close(fd) != 0)
        ok = 0;
    if (!ok || rename(tmp.c_str(), sysclip_file()) != 0) {
        unlink(tmp.c_str());
        return -1;
    }
    return 0;
}

// --- X11 ---

static pthread_mutex_t xlock = PTHREAD_MUTEX_INITIALIZER;
static int xinit;                 // 1 threads initialised, -1 no display
static Display *owndpy;           // the connection that owns the selection
static Window ownwin;
static std::string owntext;
static pthread_t ownthread;
static int ownrunning;
static int stoppipe[2] = {-1, -1};

static int xerror(Display *, XErrorEvent *)
{
    return 0;                     // a requestor that went away is no reason to end
}

static Window helperwin(Display *d)
{
    return XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
}

// Whether a display can be reached; the first call sets Xlib up for threads.
static bool havedisplay()
{
    pthread_mutex_lock(&xlock);
    if (!xinit) {
        const char *d = getenv("DISPLAY");
        xinit = -1;
        if (d && *d && XInitThreads()) {
            XSetErrorHandler(xerror);
            // The probe's connection is kept for the clipboard: a display whose only client
            // leaves resets, and refuses the next connection for a moment.
            if (Display *t = XOpenDisplay(nullptr)) {
                owndpy = t;
                ownwin = helperwin(t);
                xinit = 1;
            }
        }
    }
    int ok = xinit == 1;
    pthread_mutex_unlock(&xlock);
    return ok;
}


static void answer(Display *d, const XSelectionRequestEvent &r)
{
    Atom targets = XInternAtom(d, "TARGETS", False), utf8 = XInternAtom(d, "UTF8_STRING", False),
         text = XInternAtom(d, "TEXT", False);
    XSelectionEvent ev{};
    ev.type = SelectionNotify;
    ev.display = r.display;
    ev.requestor = r.requestor;
    ev.selection = r.selection;
    ev.target = r.target;
    ev.time = r.time;
    ev.property = r.property ? r.property : r.target;
    pthread_mutex_lock(&xlock);
    long room = XExtendedMaxRequestSize(d) ? XExtendedMaxRequestSize(d) : XMaxRequestSize(d);
    if (r.target == targets) {
        Atom list[] = {targets, utf8, XA_STRING, text};
        XChangeProperty(d, r.requestor, ev.property, XA_ATOM, 32, PropModeReplace,
                        (const unsigned char *)list, 4);
    } else if ((r.target == utf8 || r.target == XA_STRING || r.target == text) &&
               (long)owntext.size() < room * 4 - 256) {
        XChangeProperty(d, r.requestor, ev.property, r.target == text ? XA_STRING : r.target, 8,
                        PropModeReplace, (const unsigned char *)owntext.data(), (int)owntext.size());
    } else {
        ev.property = None;
    }
    pthread_mutex_unlock(&xlock);
    XSendEvent(d, r.requestor, False, 0, (XEvent *)&ev);
    XFlush(d);
}

static void *ownerloop(void *)
{
    int xfd = ConnectionNumber(owndpy);
    for (;;) {
        while (XPending(owndpy)) {
            XEvent e;
            XNextEvent(owndpy, &e);
            if (e.type == SelectionRequest)
                answer(owndpy, e.xselectionrequest);
        }
        pollfd p[2] = {{xfd, POLLIN, 0}, {stoppipe[0], POLLIN, 0}};
        if (poll(p, 2, -1) < 0 && errno != EINTR)
            break;
        if (p[1].revents)
            break;
        if (p[0].revents & (POLLERR | POLLHUP))
            break;
    }
    return nullptr;
}

static int xput(const char *text)
{
    pthread_mutex_lock(&xlock);
    owntext = text;
    if (!owndpy) {
        owndpy = XOpenDisplay(nullptr);
        if (owndpy)
            ownwin = helperwin(owndpy);
    }
    int rc = -1;
    if (owndpy) {
        Atom clip = XInternAtom(owndpy, "CLIPBOARD", False);
        XSetSelectionOwner(owndpy, clip, ownwin, CurrentTime);
        XSetSelectionOwner(owndpy, XA_PRIMARY, ownwin, CurrentTime);
        rc = XGetSelectionOwner(owndpy, clip) == ownwin ? 0 : -1;
        XFlush(owndpy);
        // without the thread that answers requests the selection is not really ours
        if (rc == 0 && !ownrunning) {
            if (platform_waker_open(stoppipe) == 0 &&
                pthread_create(&ownthread, nullptr, ownerloop, nullptr) == 0) {
                ownrunning = 1;
            } else {
                platform_waker_close(stoppipe);
                rc = -1;
            }
        }
    }
    pthread_mutex_unlock(&xlock);
    return rc;
}

// Waits for one event of a kind on the helper window; false when none came in time.
static bool waitevent(Display *d, Window w, int type, XEvent *e, long ms)
{
    struct timespec due = clock_deadline(ms);
    for (;;) {
        while (XPending(d)) {
            XNextEvent(d, e);
            if (e->type == type && e->xany.window == w)
                return true;
        }
        long left = clock_msleft(due);
        if (left <= 0)
            return false;
        pollfd p = {ConnectionNumber(d), POLLIN, 0};
        if (poll(&p, 1, (int)left) < 0 && errno != EINTR)
            return false;
    }
}

// The property's bytes appended to out; its type, or None.
static Atom takeproperty(Display *d, Window w, Atom prop, std::string *out)
{
    Atom type = None;
    int format;
    unsigned long n, after;
    unsigned char *data = nullptr;
    long offset = 0;
    do {
        if (XGetWindowProperty(d, w, prop, offset, 65536, False, AnyPropertyType, &type, &format,
                               &n, &after, &data) != Success)
            return None;
        if (data && format == 8)
            out->append((const char *)data, n);
        offset += (long)(n * (format / 8)) / 4;
        XFree(data);
        data = nullptr;
    } while (after > 0);
    XDeleteProperty(d, w, prop);
    return type;
}

static char *xget()
{
    pthread_mutex_lock(&xlock);
    if (owndpy && XGetSelectionOwner(owndpy, XInternAtom(owndpy, "CLIPBOARD", False)) == ownwin) {
        char *t = strdup(owntext.c_str());
        pthread_mutex_unlock(&xlock);
        return t;
    }
    pthread_mutex_unlock(&xlock);
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return nullptr;
    Window w = helperwin(d);
    XSelectInput(d, w, PropertyChangeMask);
    Atom clip = XInternAtom(d, "CLIPBOARD", False), prop = XInternAtom(d, "PALVEX_CLIP", False),
         incr = XInternAtom(d, "INCR", False);
    std::string text;
    bool got = false;
    if (XGetSelectionOwner(d, clip) == None) {
        got = true;                  // nobody holds the clipboard: it is empty
    } else {
        for (Atom target : {XInternAtom(d, "UTF8_STRING", False), (Atom)XA_STRING}) {
            XConvertSelection(d, clip, target, prop, w, CurrentTime);
            XFlush(d);
            XEvent e;
            if (!waitevent(d, w, SelectionNotify, &e, XWAIT_MS))
                break;
            if (e.xselection.property == None)
                continue;
            Atom type = takeproperty(d, w, prop, &text);
            if (type == incr) {
                // A large text comes in pieces, each a new value of the property; an
                // empty piece ends it.
                text.clear();
                for (;;) {
                    if (!waitevent(d, w, PropertyNotify, &e, XWAIT_MS))
                        break;
                    if (e.xproperty.atom != prop || e.xproperty.state != PropertyNewValue)
                        continue;
                    size_t before = text.size();
                    takeproperty(d, w, prop, &text);
                    if (text.size() == before) {
                        got = true;
                        break;
                    }
                }
            } else {
                got = type != None;
            }
            break;
        }
    }
    XDestroyWindow(d, w);
    XCloseDisplay(d);
    if (!got)
        return nullptr;
    // A NUL would end the text early for every reader of it.
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    return strdup(text.c_str());
}

char *sysclip_get()
{
    return havedisplay() ? xget() : fileget();
}

int sysclip_put(const char *text)
{
    return havedisplay() ? xput(text ? text : "") : fileput(text ? text : "");
}

void sysclip_stop()
{
    pthread_mutex_lock(&xlock);
    int running = ownrunning;
    pthread_mutex_unlock(&xlock);
    if (running) {
        platform_waker_post(stoppipe);
        pthread_join(ownthread, nullptr);
        ownrunning = 0;
    }
    pthread_mutex_lock(&xlock);
    if (owndpy) {
        XCloseDisplay(owndpy);
        owndpy = nullptr;
    }
    platform_waker_close(stoppipe);
    pthread_mutex_unlock(&xlock);
}
