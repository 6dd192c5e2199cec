/*
 * Checks when the log manager hands its lines to the transport and in what order. Asynchronous
 * lines collect in a queue that a 30-second timer, an explicit flush or close() empties newest
 * first, while synchronous lines skip the queue. Without interval flushing there is no timer and
 * each line leaves at once. The manual clock drives the timer and a recording transport keeps what
 * was sent.
 */
#include "BITracker/LogManager.h"
#include "BITracker/fakes/RecordingBITransport.h"
#include "support/ConsoleCapture.h"
#include "support/ManualClockFixture.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

constexpr const char* kBase = "http://feed.test/bi/track?";

class LogManagerTest : public test::ManualClockFixture {
protected:
    std::shared_ptr<LogManager> make(bool interval)
    {
        return LogManager::initWithURL(std::string(kBase), interval, m_transport);
    }
    // Cuts off as many characters as the base address has without comparing them; the timer test
    // checks one full URL for that.
    std::vector<std::string> sentLines() const
    {
        std::vector<std::string> lines;
        for (const auto& sent : m_transport->sent)
            lines.push_back(sent.url.substr(std::string(kBase).size()));
        return lines;
    }

    std::shared_ptr<RecordingBITransport> m_transport = std::make_shared<RecordingBITransport>();
};

TEST_F(LogManagerTest, WithoutAnAddressThereIsNoManager)
{
    test::ConsoleCapture console;
    EXPECT_EQ(LogManager::initWithURL(std::nullopt, true, m_transport), nullptr);
    EXPECT_EQ(LogManager::initWithURL(std::string(), true, m_transport), nullptr);
    EXPECT_TRUE(console.contains("WARNING BI URL is nil"));
}

TEST_F(LogManagerTest, TimerSendsTheQueueNewestFirstAndRearmsEvenWhenEmpty)
{
    auto manager = make(true);
    manager->log("n=1", false, false);
    manager->log("n=2", false, false);
    manager->log("n=3", false, false);
    advance(29.9);
    EXPECT_TRUE(m_transport->sent.empty());
    // Completes the 30 seconds, and the whole queue leaves in one go with the last line logged at
    // the front.
    advance(0.1);
    EXPECT_EQ(sentLines(), (std::vector<std::string> { "n=3", "n=2", "n=1" }));
    EXPECT_EQ(m_transport->sent.front().url, std::string(kBase) + "n=3");
    EXPECT_FALSE(m_transport->sent.front().synchronous);

    // An empty flush re-arms the timer too: the manager keeps flushing every 30 s.
    advance(30);
    ASSERT_TRUE(manager->timer() && manager->timer()->isValid());
    EXPECT_EQ(m_transport->sent.size(), 3u);
    manager->log("n=4", false, false);
    advance(30);
    EXPECT_EQ(sentLines().back(), "n=4");
}

TEST_F(LogManagerTest, FlushSendsAtOnceAndRestartsTheThirtySeconds)
{
    auto manager = make(true);
    manager->log("n=1", false, false);
    advance(20);
    // The second argument asks for a flush. It takes n=1 along and sets the timer back to a full
    // 30 seconds from this moment.
    manager->log("n=2", true, false);
    EXPECT_EQ(sentLines(), (std::vector<std::string> { "n=2", "n=1" }));

    manager->log("n=3", false, false);
    advance(10); // 30 s after the start, but only 10 after the flush
    EXPECT_EQ(m_transport->sent.size(), 2u);
    // 10 + 20 makes 30 seconds since the flush, so n=3 is due now.
    advance(20);
    EXPECT_EQ(sentLines().back(), "n=3");
}

TEST_F(LogManagerTest, SynchronousLinesBypassTheQueue)
{
    auto manager = make(true);
    manager->log("queued=1", false, false);
    manager->log("sync=1", false, true);
    ASSERT_EQ(m_transport->sent.size(), 1u);
    EXPECT_TRUE(m_transport->sent[0].synchronous);
    EXPECT_EQ(manager->queuedCount(), 1u);

    manager->log("sync=2", true, true); // a synchronous line that also empties the queue
    // The synchronous line goes ahead of the older queued one, and that one still leaves
    // asynchronously.
    EXPECT_EQ(sentLines(), (std::vector<std::string> { "sync=1", "sync=2", "queued=1" }));
    EXPECT_TRUE(m_transport->sent[1].synchronous);
    EXPECT_FALSE(m_transport->sent[2].synchronous);
}

TEST_F(LogManagerTest, WithoutIntervalFlushingEveryLineGoesAtOnceAndNoTimerRuns)
{
    auto manager = make(false);
    EXPECT_EQ(manager->timer(), nullptr);
    manager->log("a=1", false, false);
    manager->log("b=2", false, false);
    EXPECT_EQ(sentLines(), (std::vector<std::string> { "a=1", "b=2" }));
    EXPECT_EQ(loop().scheduledTimerCount(), 0u);
}

TEST_F(LogManagerTest, ClosingSendsWhatIsQueuedAndStopsTheTimer)
{
    auto manager = make(true);
    manager->log("a=1", false, false);
    manager->log("b=2", false, false);
    manager->close();
    EXPECT_EQ(sentLines(), (std::vector<std::string> { "b=2", "a=1" }));
    manager.reset();
    // Four timer periods pass after the manager is gone. The count stays at two, so close() left
    // nothing behind to be sent twice.
    advance(120);
    EXPECT_EQ(m_transport->sent.size(), 2u);
    EXPECT_EQ(loop().scheduledTimerCount(), 0u);
}

} // namespace
} // namespace tessaly
