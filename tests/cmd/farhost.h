#pragma once
// A scripted host on the far end of a pseudo-terminal pair: the program
// opens the slave as its line (-l path()); the host answers by its rules,
// in order, and keeps every byte that reaches it with its time of arrival.
//
//   farhost h; h.opening = "login: ";  h.rules = {{"user\r", "Password: ", 0}};
//   h.start();  ... run the program ...  h.stop();
//   h.received()        what reached the host
//   h.waitfor(text, ms) true once text has reached the host
//   h.arrival(i)        milliseconds from start() to the arrival of byte i
//   h.drip, h.dripms    a byte sent again and again, every dripms
//   h.hangup()          close the host's end: the program's writes fail from then on (a rule
//                       with hangup does the same once it has sent its text)
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "harness/clock.h"
#include "harness/ptypair.h"

struct farhost {
    struct rule {
        std::string when;     // once this has arrived (after the previous rule's text) ...
        std::string say;      // ... this is sent
        int delayms = 0;      // after this long
        bool hangup = false;  // and then the host closes its end
    };
    std::string opening;      // sent at the start, after openingms
    int openingms = 0;
    std::vector<rule> rules;
    std::string drip;
    int dripms = 0;

    ptypair pty;
    int master = -1;

    farhost()
    {
        if (pty.open()) {
            // The program must not inherit the host's end: its close would not hang up.
            fcntl(pty.master, F_SETFD, FD_CLOEXEC);
            fcntl(pty.slave, F_SETFD, FD_CLOEXEC);
            master = pty.master;
        }
    }
    farhost(const farhost &) = delete;
    farhost &operator=(const farhost &) = delete;
    ~farhost() { stop(); }

    std::string path() const { return pty.name; }

    void start()
    {
        ASSERT_GE(master, 0) << "no pseudo-terminal pair";
        t0 = mono_ms();
        running = true;
        th = std::thread([this] { loop(); });
    }

    void stop()
    {
        running = false;
        if (th.joinable())
            th.join();
    }

    // The host's thread closes its end itself, so no read is left on a closed descriptor.
    void hangup()
    {
        std::unique_lock<std::mutex> l(mu);
        hang = true;
        if (!running)
            closemaster();
        cv.wait(l, [&] { return master < 0; });
    }

    std::string received()
    {
        std::lock_guard<std::mutex> l(mu);
        return got;
    }

    long arrival(size_t i)
    {
        std::lock_guard<std::mutex> l(mu);
        return i < at.size() ? at[i] : -1;
    }

    bool waitfor(const std::string &text, int ms)
    {
        std::unique_lock<std::mutex> l(mu);
        return cv.wait_for(l, std::chrono::milliseconds(ms),
                           [&] { return got.find(text) != std::string::npos; });
    }

    void send(const std::string &s)
    {
        std::lock_guard<std::mutex> l(mu);
        if (master >= 0 && write(master, s.data(), s.size()) != (ssize_t)s.size())
            ADD_FAILURE() << "the host could not send";
    }

private:
    std::thread th;
    std::atomic<bool> running{false};
    bool hang = false;
    std::mutex mu;
    std::condition_variable cv;
    std::string got;
    std::vector<long> at;
    long t0 = 0;

    long since() const { return mono_ms() - t0; }

    void closemaster()
    {
        if (master >= 0)
            close(master);
        master = pty.master = -1;
    }

    void loop()
    {
        size_t next = 0, from = 0;
        bool opened = opening.empty();
        long lastdrip = 0;
        while (running) {
            int fd;
            {
                std::lock_guard<std::mutex> l(mu);
                if (hang && master >= 0) {
                    closemaster();
                    cv.notify_all();
                }
                fd = master;
            }
            if (fd < 0)
                return;
            if (!opened && since() >= openingms) {
                send(opening);
                opened = true;
            }
            if (dripms > 0 && since() - lastdrip >= dripms) {
                send(drip);
                lastdrip = since();
            }
            take(fd, 10);
            if (next < rules.size()) {
                std::string seen = received();
                size_t hit = seen.find(rules[next].when, from);
                if (hit != std::string::npos) {
                    from = hit + rules[next].when.size();
                    if (rules[next].delayms > 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(rules[next].delayms));
                    send(rules[next].say);
                    if (rules[next].hangup) {
                        std::lock_guard<std::mutex> l(mu);
                        hang = true;
                    }
                    next++;
                }
            }
        }
        // What the program wrote before it ended may not have been read yet.
        int fd;
        {
            std::lock_guard<std::mutex> l(mu);
            fd = master;
        }
        if (fd >= 0)
            while (take(fd, 0))
                ;
    }

    // Whatever has arrived within ms; false when nothing did.
    bool take(int fd, int ms)
    {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0 || !(p.revents & POLLIN))
            return false;
        char b[4096];
        ssize_t n = read(fd, b, sizeof b);
        if (n <= 0)
            return false;
        std::lock_guard<std::mutex> l(mu);
        got.append(b, (size_t)n);
        at.insert(at.end(), (size_t)n, since());
        cv.notify_all();
        return true;
    }
};
