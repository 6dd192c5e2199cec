/*
 * Puts the stream manager under 10,000 pseudo-random requests mixed with pumps, clock jumps and
 * withdrawals, with a cache far smaller than the content. Contents are computed from an index, so
 * a reply can be checked without storing what was sent. Memory limits and byte accounting are
 * checked along the way; after a long drain, each request must have been answered exactly once, or
 * not at all if it was withdrawn in time.
 */
#include "AssetFixture.h"

#include "AssetManager/ResourceLoadDescriptor.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>

namespace tessaly::test {
namespace {

using Reply = FakeContentDownloader::Reply;

constexpr int kRequests = 10000;
constexpr int kPoolKeys = 400;
constexpr int kBundleKeys = 20;
// Sixteen times the largest single content of 16384 bytes, but well below the roughly 3 MB of the
// whole pool, so entries have to be evicted.
constexpr std::size_t kThreshold = 256 * 1024;

// Gives 1 to 16384 bytes, never 0, because an empty body counts as a failed try. Index 3 gives
// 23757 % 16384 + 1 = 7374.
std::size_t sizeOf(int index)
{
    return 1 + (static_cast<std::size_t>(index) * 7919) % 16384;
}
Bytes contentOf(int index)
{
    // The fill byte repeats every 256 indices, but the size still differs: 1 and 257 both fill
    // with 1, at 7920 and 3568 bytes.
    return Bytes(sizeOf(index), static_cast<std::uint8_t>(index & 0xFF));
}

class StreamSoakTests : public AssetFixture {
protected:
    struct Request {
        int index = -1; // pool or bundle content index; -1 for keys that cannot load
        std::string key;
        Listener listener;
        // Set only when the request was withdrawn under its own key before any call; such a
        // listener must stay silent to the end.
        bool withdrawnUnanswered = false;
    };

    void checkMemory()
    {
        // A lone entry may exceed the budget; with two or more the total must be below it. Call
        // this right after an update or settle.
        ASSERT_TRUE(m_manager->cacheSize() < kThreshold || m_manager->cachedCount() <= 1)
            << m_manager->cacheSize() << " bytes in " << m_manager->cachedCount() << " entries";
    }

    // The bytes held by loaded descriptors of the table are exactly the counted ones.
    void checkAccounting()
    {
        std::size_t held = 0;
        // The catalogue is loaded through the same manager and takes cache space, so leaving it
        // out would make the sum too small.
        if (auto catalogue = m_manager->descriptorFor(m_net->catalogAddress);
            catalogue && catalogue->getStatus() == ResourceLoadDescriptor::LOADED)
            held += catalogue->getResourceSize();
        for (int i = 0; i < kPoolKeys; ++i) {
            auto descriptor = m_manager->descriptorFor("soak/" + std::to_string(i) + ".bin");
            if (descriptor && descriptor->getStatus() == ResourceLoadDescriptor::LOADED)
                held += descriptor->getResourceSize();
        }
        for (int i = 0; i < kBundleKeys; ++i) {
            auto descriptor = m_manager->descriptorFor("bundle_soak" + std::to_string(i) + ".bin");
            if (descriptor && descriptor->getStatus() == ResourceLoadDescriptor::LOADED)
                held += descriptor->getResourceSize();
        }
        EXPECT_EQ(held, m_manager->cacheSize());
    }
};

TEST_F(StreamSoakTests, TenThousandRandomRequestsAreEachAnsweredOnceWithinTheBudget)
{
    makeManager();
    m_manager->setResourceCacheSize(kThreshold);
    for (int i = 0; i < kBundleKeys; ++i) {
        // Bundle contents use indices 400 to 419, directly after the pool's, so one index
        // identifies the expected bytes for either source.
        const Bytes bytes = contentOf(kPoolKeys + i);
        m_resources.write("soak" + std::to_string(i) + ".bin", std::string(bytes.begin(), bytes.end()));
    }
    // A fixed seed makes the sequence repeatable. The responder and the request loop draw from the
    // same generator, so an added or removed draw changes everything after it.
    std::mt19937 random(20110301);
    m_net->responder = [&](const std::string& url) -> std::optional<Reply> {
        const std::size_t at = url.find("soak/");
        if (at == std::string::npos)
            return std::nullopt;
        // Rolled per try, not per key: 12% fail, 3% are cancelled, 2% are empty and 83% deliver,
        // so a retry can succeed where the first try failed.
        const int roll = static_cast<int>(random() % 100);
        if (roll < 12)
            return Reply::failed();
        if (roll < 15)
            return Reply::cancelled();
        if (roll < 17)
            return Reply::ok({}); // an empty body: a failed try
        // The text after "soak/" is, say, "37.bin"; stoi stops at the dot and yields 37.
        return Reply::ok(contentOf(std::stoi(url.substr(at + 5))));
    };

    // A deque, because appending leaves existing elements in place and the manager holds pointers
    // to their listeners.
    std::deque<Request> requests;
    for (int n = 0; n < kRequests; ++n) {
        Request& request = requests.emplace_back();
        // Of the requests, 85% go to the pool, 10% to the bundle, 3% to missing bundle files and
        // 2% to refused paths. The last two kinds keep index -1.
        const int kind = static_cast<int>(random() % 100);
        std::string key;
        if (kind < 85) {
            request.index = static_cast<int>(random() % kPoolKeys);
            key = "soak/" + std::to_string(request.index) + ".bin";
        } else if (kind < 95) {
            const int bundled = static_cast<int>(random() % kBundleKeys);
            request.index = kPoolKeys + bundled;
            key = "bundle_soak" + std::to_string(bundled) + ".bin";
        } else if (kind < 98) {
            key = "bundle_missing" + std::to_string(random() % 5) + ".bin";
        } else {
            key = "../refused" + std::to_string(random() % 5);
        }
        request.key = key;
        const int classification = static_cast<int>(random() % 4);
        m_manager->stream(key, classification, false, request.listener.success(), request.listener.failure());

        // Separate odds for updating and pumping let loads finish without being announced at once;
        // the 8% left over do nothing, so requests pile up.
        const int action = static_cast<int>(random() % 100);
        if (action < 30) {
            m_manager->update();
            checkMemory();
        } else if (action < 80) {
            loop().pump();
        } else if (action < 90) {
            advance(static_cast<double>(random() % 1500) / 1000.0);
        } else if (action < 92 && requests.size() > 1) {
            // Half the withdrawals name another key and must change nothing.
            Request& earlier = requests[random() % requests.size()];
            if (earlier.listener.calls.empty() && !earlier.withdrawnUnanswered) {
                const bool rightKey = random() % 2 == 0;
                m_manager->unregisterForUpdates(rightKey ? earlier.key : std::string("soak/unrelated.bin"),
                    earlier.listener.success(), earlier.listener.failure());
                // A withdrawal under the wrong key leaves this false, so that listener is still
                // expected to get its one answer.
                earlier.withdrawnUnanswered = rightKey;
            }
        }
        if (n % 500 == 0)
            checkAccounting();
    }

    // Let every retry fall due and every load end.
    for (int round = 0; round < 40; ++round) {
        settle();
        checkMemory();
        advance(8);
    }
    settle();
    checkAccounting();

    std::size_t successes = 0;
    for (const Request& request : requests) {
        if (request.withdrawnUnanswered) {
            EXPECT_TRUE(request.listener.calls.empty()) << request.key << " was called after its withdrawal";
            continue;
        }
        ASSERT_EQ(request.listener.calls.size(), 1u);
        const CallRecord& call = request.listener.calls[0];
        if (call.success) {
            ++successes;
            // A success with index -1 would mean that a missing or refused key had loaded.
            ASSERT_GE(request.index, 0);
            EXPECT_EQ(call.bytes, contentOf(request.index)) << call.id;
        } else {
            EXPECT_TRUE(call.bytes.empty());
        }
    }
    // Guards against a run that passes because nearly everything failed or was withdrawn.
    EXPECT_GT(successes, static_cast<std::size_t>(kRequests / 2));
    EXPECT_EQ(m_manager->loadsInFlight(1) + m_manager->loadsInFlight(2) + m_manager->loadsInFlight(3), 0);
}

} // namespace
} // namespace tessaly::test
