/*
 * Checks how the stream manager orders, limits, merges and answers load requests, using a fake
 * downloader that holds its replies. A test queues keys by class, calls update() to start what the
 * limits allow, then releases replies and pumps the loop so the loads end. The order of addresses
 * recorded by the downloader shows scheduling, and the calls recorded by the listeners show
 * delivery. Ending a load and announcing it are separate steps, so several tests check between
 * them.
 */
#include "AssetFixture.h"

#include "AssetManager/ResourceLoadDescriptor.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tessaly::test {
namespace {

class StreamSchedulingTests : public AssetFixture {
protected:
    void SetUp() override
    {
        // The manager comes first and the request log is cleared after it, so start-up traffic
        // cannot appear in started(). Holding replies keeps loads in flight until a test answers
        // them, which makes the in-flight counts exact.
        makeManager();
        m_net->requests.clear();
        m_net->hold = true;
        // Every key is served as its own address's bytes.
        m_net->responder = [](const std::string& url) { return FakeContentDownloader::Reply::ok(bytesOf(url)); };
    }
    std::string url(const std::string& key) const { return m_net->base + key; }
    // Each listener is allocated separately because the manager is handed pointers into it;
    // growing the vector moves only the owning pointers, not the listeners.
    void request(const std::string& key, int classification)
    {
        m_listeners.emplace_back(std::make_unique<Listener>());
        m_manager->stream(key, classification, false, m_listeners.back()->success(), m_listeners.back()->failure());
    }
    // Requests that reached the network, as keys.
    std::vector<std::string> started() const
    {
        std::vector<std::string> keys;
        // Cuts the base address off by length, so every recorded address must begin with it.
        for (const auto& address : m_net->requests)
            keys.push_back(address.substr(m_net->base.size()));
        return keys;
    }
    std::vector<std::unique_ptr<Listener>> m_listeners;
};

// Class 1 acts as a stack and class 2 as a queue. Here d, e, f are queued before a, b, c, yet the
// start order is c, b, a, then d, e, f.
TEST_F(StreamSchedulingTests, ClassOneStartsNewestFirstAndTheOthersInArrivalOrder)
{
    for (const char* key : { "d", "e", "f" })
        request(key, 2);
    for (const char* key : { "a", "b", "c" })
        request(key, 1);
    m_manager->update();
    EXPECT_EQ(started(), (std::vector<std::string> { "c", "b", "a", "d", "e", "f" }));

    m_net->releaseAll();
    settle();
    m_net->requests.clear();
    for (const char* key : { "g", "h", "i" })
        request(key, 3);
    m_manager->update();
    EXPECT_EQ(started(), (std::vector<std::string> { "g" })) << "one background load at a time";
    // Each release frees the single class 3 slot: the first round ends g and starts h, the second
    // ends h and starts i, which is still held when the test finishes.
    m_net->releaseAll();
    settle();
    m_net->releaseAll();
    settle();
    EXPECT_EQ(started(), (std::vector<std::string> { "g", "h", "i" }));
}

TEST_F(StreamSchedulingTests, ALowerClassStartsOnlyWhenNoHigherClassWaits)
{
    // One more than the 100 class 1 loads that may run together, so exactly one entry stays
    // waiting and blocks the lower classes.
    for (int i = 0; i < 101; ++i)
        request("one/" + std::to_string(i), 1);
    for (int i = 0; i < 5; ++i)
        request("two/" + std::to_string(i), 2);
    request("three", 3);
    m_manager->update();
    EXPECT_EQ(m_manager->loadsInFlight(1), 100);
    EXPECT_EQ(m_manager->waitingCount(1), 1u);
    EXPECT_EQ(m_manager->loadsInFlight(2), 0) << "class 2 waits while class 1 has entries waiting";
    EXPECT_EQ(m_manager->loadsInFlight(3), 0);

    // One class-1 load ends: the last class-1 entry starts, and with the stack empty class 2
    // starts although 100 class-1 loads are still running.
    m_net->answerHeld(0, FakeContentDownloader::Reply::ok(bytesOf("x")));
    // The pump lets the answered load end, freeing a slot; the update then fills it with the
    // waiting entry, bringing class 1 back to 100.
    loop().pump();
    m_manager->update();
    EXPECT_EQ(m_manager->loadsInFlight(1), 100);
    EXPECT_EQ(m_manager->waitingCount(1), 0u);
    EXPECT_EQ(m_manager->loadsInFlight(2), 5);
    EXPECT_EQ(m_manager->loadsInFlight(3), 1) << "class 3 starts once class 2 has nothing waiting";
    EXPECT_EQ(m_manager->waitingCount(3), 0u);
}

TEST_F(StreamSchedulingTests, ClassTwoRunsAtMostTenLoads)
{
    for (int i = 0; i < 15; ++i)
        request("k" + std::to_string(i), 2);
    request("zero", 0); // queued and counted as class 2
    m_manager->update();
    // Sixteen entries share the class 2 queue, 15 of class 2 and one of class 0: ten run and six
    // wait. The first release and settle lets those six start, the second ends them.
    EXPECT_EQ(m_manager->loadsInFlight(2), 10);
    EXPECT_EQ(m_manager->waitingCount(2), 6u);
    m_net->releaseAll();
    settle();
    m_net->releaseAll();
    settle();
    EXPECT_EQ(m_manager->loadsInFlight(2), 0);
    EXPECT_EQ(m_net->requests.size(), 16u);
}

TEST_F(StreamSchedulingTests, AScheduledEntryIsRaisedButNeverLowered)
{
    request("prefetch", 3);
    request("other", 2);
    request("raised", 2);
    request("prefetch", 1);
    request("raised", 0); // 0 is class 2: no change
    request("other", 3); // lower: no change
    EXPECT_EQ(m_manager->descriptorFor("prefetch")->getClassification(), 1);
    EXPECT_EQ(m_manager->descriptorFor("other")->getClassification(), 2);
    EXPECT_EQ(m_manager->waitingCount(1), 1u);
    EXPECT_EQ(m_manager->waitingCount(3), 0u);
    request("raised", 1);
    request("raised", 0); // never demotes a class-1 entry to class 2
    EXPECT_EQ(m_manager->descriptorFor("raised")->getClassification(), 1);
    m_manager->update();
    // "raised" joined class 1 after "prefetch", so newest-first puts it ahead; "other" stayed in
    // class 2 and comes last.
    EXPECT_EQ(started(), (std::vector<std::string> { "raised", "prefetch", "other" }));
}

// A request for a key already loading joins that load instead of starting another, even when it
// asks for a higher class.
TEST_F(StreamSchedulingTests, TwoRequestsMakeOneLoadAndBothHearIt)
{
    request("shared.png", 2);
    m_manager->update();
    request("shared.png", 1); // while loading
    m_net->answerHeld(0, FakeContentDownloader::Reply::ok(bytesOf("picture")));
    settle();
    EXPECT_EQ(m_net->requestCount(url("shared.png")), 1u);
    for (auto& listener : m_listeners) {
        ASSERT_EQ(listener->calls.size(), 1u);
        EXPECT_TRUE(listener->calls[0].success);
        EXPECT_EQ(listener->calls[0].bytes, bytesOf("picture"));
        EXPECT_EQ(listener->calls[0].id, "shared.png");
    }
}

// All four calls come before any update, so nothing has loaded yet. The repeated pair counts as
// one registration, and the withdrawal removes only its own pair, leaving the other on the same
// key.
TEST_F(StreamSchedulingTests, APairRegisteredTwiceIsCalledOnceAndAWithdrawnPairNever)
{
    Listener twice, withdrawn;
    m_manager->stream("p.png", 2, false, twice.success(), twice.failure());
    m_manager->stream("p.png", 2, false, twice.success(), twice.failure());
    m_manager->stream("p.png", 2, false, withdrawn.success(), withdrawn.failure());
    m_manager->unregisterForUpdates("p.png", withdrawn.success(), withdrawn.failure());
    m_net->hold = false;
    settle();
    EXPECT_EQ(twice.calls.size(), 1u);
    EXPECT_TRUE(withdrawn.calls.empty());
}

TEST_F(StreamSchedulingTests, CallbacksNeverRunInsideARequest)
{
    m_net->hold = false;
    request("c.png", 1);
    settle();
    ASSERT_EQ(m_listeners[0]->calls.size(), 1u);
    // Taken after the first load has finished, so the later comparison proves the second request
    // was served without touching the network.
    const std::size_t before = m_net->requests.size();
    request("c.png", 1); // loaded and cached: answered at the next pump, no load
    EXPECT_TRUE(m_listeners[1]->calls.empty());
    m_manager->update();
    EXPECT_EQ(m_listeners[1]->calls.size(), 1u);
    EXPECT_EQ(m_net->requests.size(), before);
}

TEST_F(StreamSchedulingTests, ACallbackMayRequestAgainAndIsAnsweredAtTheNextPump)
{
    m_net->hold = false;
    // Requests the same key from inside its own callback, while the manager is announcing it. The
    // new request registers the inner listener rather than this object, so the chain ends after
    // one extra answer and both counts must be 1.
    struct Chained : cppCallback {
        ResourceStreamManager* manager = nullptr;
        Listener second;
        int calls = 0;
        void call(const std::string& id, const std::uint8_t*, std::size_t) override
        {
            ++calls;
            manager->stream(id, 1, false, second.success(), second.failure());
        }
        void call(const std::string&) override { }
        void call() override { }
    } chained;
    chained.manager = m_manager.get();
    m_manager->stream("chain.png", 1, false, &chained, &chained);
    settle();
    EXPECT_EQ(chained.calls, 1);
    EXPECT_EQ(chained.second.calls.size(), 1u);
}

// Before the garden draws frames (the start-up), a finished file is announced in the loop's next
// pass, never inside its load; without the switch it waits for the owner's pump, and a script's
// clock holds while such a pass is due.
TEST_F(StreamSchedulingTests, AFinishedLoadIsAnnouncedOnTheNextPassWhileAskedFor)
{
    // Each mode uses its own key; otherwise the second round would be answered from the cache and
    // no load would end.
    for (const bool onNextPass : { false, true }) {
        SCOPED_TRACE(onNextPass ? "on the next pass" : "at the owner's pump");
        m_manager->setPumpOnNextPass(onNextPass);
        const std::string key = onNextPass ? "next.png" : "pumped.png";
        request(key, 1);
        m_manager->update();
        ASSERT_EQ(m_net->releaseAll(), 1u);
        loop().pump(); // the load ends
        EXPECT_TRUE(m_listeners.back()->calls.empty()) << "answered inside its load";
        EXPECT_EQ(ResourceStreamManager::anyPumpPosted(), onNextPass);
        // With the switch on, this pass runs the posted announcement; with it off, nothing is
        // posted and the listener stays uncalled until the update below.
        loop().pump();
        EXPECT_EQ(m_listeners.back()->calls.size(), onNextPass ? 1u : 0u);
        EXPECT_FALSE(ResourceStreamManager::anyPumpPosted());
        m_manager->update();
        // One call in both modes: the explicit update delivers the answer when the switch is off
        // and must not repeat it when it is on.
        EXPECT_EQ(m_listeners.back()->calls.size(), 1u);
    }
    // A manager that goes with its pass still due leaves nothing posted behind it.
    m_manager->setPumpOnNextPass(true);
    request("last.png", 1);
    m_manager->update();
    m_net->releaseAll();
    loop().pump();
    ASSERT_TRUE(ResourceStreamManager::anyPumpPosted());
    // Destroyed between the end of the load and its announcement, so the posted pass has to be
    // withdrawn with the manager. The last pump would run it if it were left behind.
    m_manager.reset();
    EXPECT_FALSE(ResourceStreamManager::anyPumpPosted());
    loop().pump();
}

} // namespace
} // namespace tessaly::test
