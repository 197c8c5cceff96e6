#include <gtest/gtest.h>

#include "harness/clock.h"

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "sys/console.h"


struct ConsoleQueue : ::testing::Test {
    void SetUp() override
    {
        ASSERT_EQ(evtq_init(), 0);
        whatdoing = 0;
    }
    void TearDown() override
    {
        evtq_init();     // frees what a test left queued
        whatdoing = 0;
    }
};

static std::vector<uint8_t> bytes(const conevent &ev)
{
    const uint8_t *p = reinterpret_cast<const uint8_t *>(&ev);
    return std::vector<uint8_t>(p, p + sizeof ev);
}

// Catches a ring that holds one event too many or too few, loses the order,
// or does not take puts again once a slot is free.
TEST_F(ConsoleQueue, FullRingHoldsOneSlotLessThanItHas)
{
    for (int i = 0; i < EVTQ_SLOTS - 1; i++)
        ASSERT_EQ(putkey(i % 0x400), 0) << i;
    EXPECT_EQ(putkey('x'), -1);
    conevent ev;
    ASSERT_EQ(evtq_get(&ev), 1);
    EXPECT_EQ(conevent_value(&ev), 0u);
    EXPECT_EQ(putkey('y'), 0);
    EXPECT_EQ(putkey('z'), -1);
    for (int i = 1; i < EVTQ_SLOTS - 1; i++) {
        ASSERT_EQ(evtq_get(&ev), 1);
        ASSERT_EQ(conevent_value(&ev), (uint32_t)(i % 0x400)) << i;
    }
    ASSERT_EQ(evtq_get(&ev), 1);
    EXPECT_EQ(conevent_value(&ev), (uint32_t)'y');
    EXPECT_EQ(evtq_get(&ev), 0);
    EXPECT_EQ(conchk(), 0);
}

// Catches an event semaphore left posted by the get that empties the ring
// (a timed wait would then return at once with nothing).
TEST_F(ConsoleQueue, EmptyingTheRingResetsItsEvent)
{
    putkey('a');
    putkey('b');
    EXPECT_EQ(conchk(), 1);
    EXPECT_EQ(evtq_wait(-50).type, CE_KEY);
    EXPECT_EQ(evtq_wait(-50).type, CE_KEY);
    EXPECT_EQ(conchk(), 0);
    long t0 = mono_ms();
    EXPECT_EQ(evtq_wait(-50).type, CE_ERROR);
    EXPECT_GE(mono_ms() - t0, 490);
    EXPECT_EQ(congetkey(-2), -1);
}

struct layoutcase {
    const char *what;
    int (*put)();
    std::vector<uint8_t> event;
};

// Catches payload bytes in the wrong place or order, and mouse-map entries
// posted as the wrong kind of event.
TEST_F(ConsoleQueue, EventLayout)
{
    const layoutcase cases[] = {
        {"key", [] { return putkey(0x248); }, {0, 0x48, 0x02, 0, 0, 0}},
        {"verb", [] { return putkverb(10); }, {2, 0x0A, 0x40, 0, 0, 0}},
        {"mouse flags", [] { return putevtflags(7, 1, 0, 5, 0, -1); }, {1, 3 | 4 | 16 | 64, 0, 0, 0, 0}},
        {"map entry: character", [] { return putevent(0x00004100u, 0); }, {0, 'A', 0, 0, 0, 0}},
        {"map entry: verb", [] { return putevent(0x0040E102u, 0); }, {2, 0xE1, 0x40, 0, 0, 0}},
        {"map entry: mouse", [] { return putevent(0x00001401u, 0); }, {1, 0x14, 0, 0, 0, 0}},
        {"map entry: string index", [] { return putevent(0x00030203u, 0x0001); }, {3, 2, 3, 0, 1, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.put(), 0);
        conevent ev;
        ASSERT_EQ(evtq_get(&ev), 1);
        EXPECT_EQ(bytes(ev), c.event);
    }
    // A map entry of type "nothing" puts nothing and is no failure.
    EXPECT_EQ(putevent(0x00000004u, 0), 0);
    EXPECT_EQ(conchk(), 0);
}

// Catches codes that would index past the 1024-entry key map.
TEST_F(ConsoleQueue, OnlyKeyMapCodesArePut)
{
    EXPECT_EQ(putkey(-1), -1);
    EXPECT_EQ(putkey(0x400), -1);
    EXPECT_EQ(putkey(0x10041), -1);
    EXPECT_EQ(conchk(), 0);
    EXPECT_EQ(putkey(0x3FF), 0);
    EXPECT_EQ(congetkey(-2), 0x3FF);
}

// Catches congetkey returning a verb, mouse event or string as a key, or
// leaking the string of a definition it discards.
TEST_F(ConsoleQueue, CongetkeyDiscardsOtherEvents)
{
    ASSERT_EQ(evtq_savestr("warm"), 0);    // the table's first slot is in use...
    evtq_freestr(0);                        // ...and free again
    putkverb(10);
    putevtflags(1, 1, 0, 0, 0, 0);
    ASSERT_EQ(putevtstr("\\Khelp"), 0);
    putkey('k');
    EXPECT_EQ(congetkey(-2), 'k');
    EXPECT_EQ(conchk(), 0);
    for (uint32_t i = 0; i < 4; i++)
        EXPECT_EQ(evtq_str(i), nullptr) << i;
}

// Catches a queued string that is a pointer the taker cannot trust, one freed
// before it is taken, or one lost with a dropped event that never releases
// its slot.
TEST_F(ConsoleQueue, DefinitionStringsBelongToTheQueue)
{
    char text[] = "hello\\r";
    ASSERT_EQ(putevtstr(text), 0);
    text[0] = 'J';                          // the producer's copy is its own
    conevent ev;
    ASSERT_EQ(evtq_get(&ev), 1);
    ASSERT_EQ(ev.type, CE_MACRO);
    uint32_t idx = conevent_value(&ev);
    ASSERT_NE(evtq_str(idx), nullptr);
    EXPECT_STREQ(evtq_str(idx), "hello\\r");
    evtq_freestr(idx);
    EXPECT_EQ(evtq_str(idx), nullptr);
    EXPECT_EQ(evtq_str(EVTQ_SLOTS), nullptr);

    // Strings offered while the ring is full are dropped with their events:
    // afterwards a whole ring of strings still fits.
    for (int i = 0; i < EVTQ_SLOTS - 1; i++)
        ASSERT_EQ(putkey('f'), 0);
    for (int i = 0; i < 20; i++)
        EXPECT_EQ(putevtstr("lost"), -1);
    while (evtq_get(&ev))
        ;
    for (int i = 0; i < EVTQ_SLOTS - 1; i++)
        ASSERT_EQ(putevtstr("kept"), 0) << i;
}

struct inccase {
    const char *what;
    int code;
    int doing;
    int expect;      // 'x' when the code is dropped and the following key comes
};

// Catches the wrong character for a pad or editing key, and the arrow keys
// recalling commands outside command parsing (or not during it).
TEST_F(ConsoleQueue, ConincTurnsKeysIntoCharacters)
{
    const inccase cases[] = {
        {"a plain character", 'q', 0, 'q'},
        {"Backspace", 127, 0, 127},
        {"pad 5", 0x235, 0, '5'},
        {"pad 0", 0x230, 0, '0'},
        {"pad Enter", 0x20D, 0, 13},
        {"pad *", 0x22A, 0, '*'},
        {"pad /", 0x22F, 0, '/'},
        {"Alt-c has the low byte .", 0x12E, 0, '.'},
        {"Alt-b's low byte 0 is no pad digit", 0x130, 0, 'x'},
        {"Tab key", 0x109, 0, 9},
        {"grey Up while parsing", 0x248, 32, 2},
        {"pad Up while parsing", 0x148, 32, 2},
        {"grey Down while parsing", 0x250, 32, 14},
        {"pad Down while parsing", 0x150, 32, 14},
        {"Up during INPUT", 0x248, 0, 'x'},
        {"Down while sending", 0x250, 2, 'x'},
        {"F1", 0x13B, 32, 'x'},
        {"Ctrl-Backspace", 0x27F, 0, 'x'},
        {"grey Left", 0x24B, 32, 'x'},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        whatdoing = c.doing;
        putkey(c.code);
        putkey('x');
        EXPECT_EQ(coninc(0), c.expect);
        while (conchk())
            coninc(0);
    }
    whatdoing = 0;
    EXPECT_EQ(coninc(-2), -1);
}

// Catches a lost wake-up between a producer thread and a waiting reader
// (the event reset racing a put), or events lost or reordered under load.
TEST_F(ConsoleQueue, ProducerThreadAndWaitingReader)
{
    const int n = 20000;
    std::thread producer([] {
        for (int i = 0; i < n; i++)
            while (putkey(i % 256) != 0)
                std::this_thread::yield();
    });
    int bad = 0;
    for (int i = 0; i < n; i++) {
        int k = congetkey(5);
        if (k != i % 256) {
            bad = i + 1;
            break;
        }
    }
    producer.join();
    EXPECT_EQ(bad, 0);
}

// Catches a queue mutex that deadlocks its own holder (paste and mark mode
// put whole texts under it) or lets another producer's keys in between.
TEST_F(ConsoleQueue, BurstsStayTogether)
{
    ASSERT_EQ(mutex_request(hmtx_evtq, SEM_FOREVER), SEM_OK);
    std::thread other([] { putkey('!'); });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    for (const char *p = "burst"; *p; p++)
        ASSERT_EQ(putkey(*p), 0);
    ASSERT_EQ(mutex_release(hmtx_evtq), SEM_OK);
    other.join();
    std::string got;
    while (conchk())
        got += (char)coninc(0);
    EXPECT_EQ(got, "burst!");
}
