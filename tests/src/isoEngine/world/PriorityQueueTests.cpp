/*
 * Checks a queue that holds callbacks until their due time and calls them from update(). An Entry
 * puts its proxy in the queue, and fire() adds its name to a shared journal, so the order of calls
 * can be compared as a list. The later tests use onFire to change or update the queue while due
 * entries are still running.
 */
#include "isoEngine/PriorityQueue.h"
#include "server/assets/callback_proxy.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tessaly {
namespace {

// Delays are given in milliseconds but start times and the clock in microseconds; this converts
// between them.
constexpr std::int64_t kMs = 1000;

// A queue entry that writes its name in a shared journal and may act while it is called.
struct Entry {
    Entry(std::string name, std::vector<std::string>& journal)
        : name(std::move(name))
        , journal(journal)
    {
        // Bound to this object's address, so an Entry must not be moved while it is queued.
        proxy.bind(this, nullptr, nullptr, &Entry::fire);
    }
    void fire()
    {
        journal.push_back(name);
        if (onFire)
            onFire();
    }
    std::string name;
    std::vector<std::string>& journal;
    std::function<void()> onFire;
    callback_proxy<Entry> proxy;
};

using Journal = std::vector<std::string>;

TEST(PriorityQueue, DueEntriesFireEarliestFirstAndOnce)
{
    Journal journal;
    Entry a("a", journal), b("b", journal), c("c", journal), d("d", journal), e("e", journal);
    PriorityQueue queue(0);
    queue.add(&a.proxy, 300, 0);
    queue.add(&b.proxy, 100, 0);
    queue.add(&c.proxy, 200, 0);
    queue.add(&d.proxy, 0, 0);
    queue.add(&e.proxy, 200, 50 * kMs); // due at 250
    // At 260 the entries due at 0, 100, 200 and 250 run; a, due at 300, waits.
    queue.update(260 * kMs);
    EXPECT_EQ(journal, (Journal { "d", "b", "c", "e" }));
    queue.update(299 * kMs);
    EXPECT_EQ(journal.size(), 4u);
    queue.update(300 * kMs); // due at or before the clock
    queue.update(10000 * kMs);
    EXPECT_EQ(journal, (Journal { "d", "b", "c", "e", "a" }));
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_EQ(queue.clockMicros(), 10000 * kMs);
}

TEST(PriorityQueue, EqualDueTimesFireInTheOrderScheduled)
{
    Journal journal;
    Entry a("a", journal), b("b", journal), c("c", journal);
    PriorityQueue queue(0);
    queue.add(&b.proxy, 100, 0);
    queue.add(&a.proxy, 100, 0);
    // A negative delay counts as none. Taken literally, c would be due at 99 and run first;
    // instead it ties at 100 and runs last, as it was added last.
    queue.add(&c.proxy, -1, 100 * kMs);
    queue.update(100 * kMs);
    EXPECT_EQ(journal, (Journal { "b", "a", "c" }));
}

TEST(PriorityQueue, RemovalTakesEveryEntryOfTheCallback)
{
    Journal journal;
    Entry a("a", journal), b("b", journal);
    PriorityQueue queue(0);
    queue.add(&a.proxy, 10, 0);
    queue.add(&b.proxy, 20, 0);
    queue.add(&a.proxy, 30, 0);
    EXPECT_TRUE(queue.contains(&a.proxy));
    queue.remove(&a.proxy);
    EXPECT_FALSE(queue.contains(&a.proxy));
    queue.remove(&a.proxy); // nothing left to remove
    queue.update(100 * kMs);
    EXPECT_EQ(journal, (Journal { "b" }));
    // A null callback is dropped on entry.
    queue.add(nullptr, 0, 100 * kMs);
    EXPECT_EQ(queue.size(), 0u);
}

TEST(PriorityQueue, AnEntryRemovedWhileTheDueOnesRunIsNotCalledAndNoNeighbourIsSkipped)
{
    Journal journal;
    Entry a("a", journal), b("b", journal), c("c", journal), d("d", journal), later("later", journal);
    PriorityQueue queue(0);
    for (Entry* e : { &a, &b, &c, &d })
        queue.add(&e->proxy, 10, 0);
    queue.add(&later.proxy, 500, 0);
    // b removes c (due in the same update) and the later entry; d removes itself.
    b.onFire = [&] {
        queue.remove(&c.proxy);
        queue.remove(&later.proxy);
    };
    d.onFire = [&] { queue.remove(&d.proxy); };
    queue.update(20 * kMs);
    // c was already due when b removed it, yet must not run, and closing its gap must not make the
    // loop pass over d.
    EXPECT_EQ(journal, (Journal { "a", "b", "d" }));
    queue.update(1000 * kMs);
    EXPECT_EQ(journal, (Journal { "a", "b", "d" }));
}

TEST(PriorityQueue, AnEntryAddedWhileTheDueOnesRunWaitsForTheNextUpdate)
{
    Journal journal;
    Entry a("a", journal), b("b", journal);
    PriorityQueue queue(0);
    queue.add(&a.proxy, 0, 0);
    a.onFire = [&] {
        queue.add(&a.proxy, 0, 0); // again, at once
        queue.add(&b.proxy, 0, 0);
        a.onFire = nullptr;
    };
    // Both new entries are already due, since 0 lies before the clock, but they are held back.
    // Otherwise an entry that keeps adding itself would never let update() return.
    queue.update(1 * kMs);
    EXPECT_EQ(journal, (Journal { "a" }));
    queue.update(2 * kMs);
    EXPECT_EQ(journal, (Journal { "a", "a", "b" }));
}

TEST(PriorityQueue, AnUpdateFromInsideACallbackOnlyMovesTheClock)
{
    Journal journal;
    Entry a("a", journal), b("b", journal);
    PriorityQueue queue(0);
    queue.add(&a.proxy, 0, 0);
    queue.add(&b.proxy, 0, 0);
    a.onFire = [&] { queue.update(5 * kMs); };
    queue.update(1 * kMs);
    // The inner call does not run b a second time, and the outer one does not set the clock back
    // to 1 ms.
    EXPECT_EQ(journal, (Journal { "a", "b" }));
    EXPECT_EQ(queue.clockMicros(), 5 * kMs);
}

} // namespace
} // namespace tessaly
