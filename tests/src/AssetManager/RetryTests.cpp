/*
 * Checks when a failed download is tried again, when its failure becomes final, and what the disk
 * cache does to the number of downloads. Each test scripts the fake downloader, streams a key at
 * some class, then alternates moving the clock with settling the loop, since a due retry still has
 * to be run. A scripted reply is used up before the files are served, so two scripted failures
 * followed by a file mean success at the third request. Request counts under the full address tell
 * a real download from a cached or remembered answer.
 */
#include "AssetFixture.h"

#include "AssetManager/ImageCache.h"
#include "AssetManager/ResourceLoadDescriptor.h"
#include "foundation/FileUtils.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

using Reply = FakeContentDownloader::Reply;

class RetryTests : public AssetFixture {
protected:
    void SetUp() override { makeManager(); }
    // The keys here are not in a catalogue, so they load from the plain base address.
    std::string url(const std::string& key) const { return m_net->base + key; }
};

TEST_F(RetryTests, FailedTriesAreRetriedWithBackOffUntilTheClassRunsOut)
{
    struct Case {
        int classification;
        std::vector<double> delays; // before the 2nd, 3rd ... try
    };
    // Classes 0 and 1 get four tries, at 0, 1, 3 and 7 s; class 2 gets two, at 0 and 1 s; class 3
    // gets one. Class 7 stands for a number above those and also gets a single try.
    const Case cases[] = { { 1, { 1, 2, 4 } }, { 0, { 1, 2, 4 } }, { 2, { 1 } }, { 3, {} }, { 7, {} } };
    for (const Case& c : cases) {
        const std::string key = "fail" + std::to_string(c.classification) + ".png";
        Listener listener;
        m_manager->stream(key, c.classification, false, listener.success(), listener.failure());
        settle();
        std::size_t tries = 1;
        EXPECT_EQ(m_net->requestCount(url(key)), tries) << key;
        for (double delay : c.delays) {
            EXPECT_EQ(m_manager->descriptorFor(key)->getStatus(), ResourceLoadDescriptor::RETRY) << key;
            EXPECT_TRUE(listener.calls.empty()) << "nobody hears a failure with tries left";
            // Stopping a hundredth of a second short proves that the retry waits out its delay;
            // the remaining hundredth then makes it due.
            advance(delay - 0.01);
            settle();
            EXPECT_EQ(m_net->requestCount(url(key)), tries) << key << " retried before " << delay << " s";
            advance(0.01);
            settle();
            // The increment inside the assertion runs once, since the macro evaluates its
            // arguments once. For class 1 tries therefore goes 1, 2, 3, 4 over the three delays.
            EXPECT_EQ(m_net->requestCount(url(key)), ++tries) << key << " not retried after " << delay << " s";
        }
        EXPECT_EQ(m_manager->descriptorFor(key)->getStatus(), ResourceLoadDescriptor::LOAD_FAILED) << key;
        ASSERT_EQ(listener.calls.size(), 1u) << key;
        EXPECT_FALSE(listener.calls[0].success);
        EXPECT_TRUE(listener.calls[0].bytes.empty());
        EXPECT_EQ(tries, static_cast<std::size_t>(ResourceLoadDescriptor::triesFor(c.classification)));
        // 100 s is far beyond the longest delay of 4 s, so a leftover retry timer would show up as
        // another request.
        advance(100);
        settle();
        EXPECT_EQ(m_net->requestCount(url(key)), tries) << "a failed key is never loaded again";

        // Later requests get the failure at the next pump, without a load.
        Listener later;
        m_manager->stream(key, c.classification, false, later.success(), later.failure());
        m_manager->update();
        EXPECT_EQ(later.failures(), 1u);
        EXPECT_EQ(m_net->requestCount(url(key)), tries);
    }
}

TEST_F(RetryTests, ARetryThatSucceedsAnswersOnce)
{
    // Nothing is left in the script at the third request, which is then served from the files:
    // tries at 0 and 1 s fail and the one at 3 s succeeds.
    m_net->script[url("flaky.png")] = { Reply::failed(), Reply::failed() };
    m_net->files[url("flaky.png")] = bytesOf("finally");
    Listener listener;
    m_manager->stream("flaky.png", 1, false, listener.success(), listener.failure());
    settle();
    advance(1);
    settle();
    advance(2);
    settle();
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_TRUE(listener.calls[0].success);
    EXPECT_EQ(listener.calls[0].bytes, bytesOf("finally"));
    EXPECT_EQ(m_net->requestCount(url("flaky.png")), 3u);
}

TEST_F(RetryTests, AFailureAskedForAtAMoreUrgentClassGetsThatClasssTriesAndAForgottenOneStartsAfresh)
{
    // A background prefetch fails at its one try; the player then opens it at class 1.
    m_net->script[url("scene.zip")] = { Reply::failed(), Reply::failed() };
    m_net->files[url("scene.zip")] = bytesOf("the archive");
    Listener prefetch, open;
    m_manager->stream("scene.zip", 3, false, prefetch.success(), prefetch.failure());
    settle();
    ASSERT_EQ(prefetch.failures(), 1u);
    // Class 3 allows one try, so the prefetch's failure was final. Class 1 allows more, so the
    // same descriptor loads again and uses up the second scripted failure.
    m_manager->stream("scene.zip", 1, false, open.success(), open.failure());
    settle();
    EXPECT_TRUE(open.calls.empty()) << "the second failure has tries left";
    // One second is enough here, though this is the key's second failure: the back-off starts over
    // with the more urgent request. Had the count carried on, the wait would be 2 s.
    advance(1);
    settle();
    ASSERT_EQ(open.calls.size(), 1u);
    EXPECT_TRUE(open.calls[0].success);
    EXPECT_EQ(m_net->requestCount(url("scene.zip")), 3u);
    EXPECT_EQ(prefetch.calls.size(), 1u) << "the prefetch heard its answer once";

    // A failed key that its requester has the manager forget is loaded again at the same class.
    m_net->script[url("art.bld")] = { Reply::failed(), Reply::failed() };
    m_net->files[url("art.bld")] = bytesOf("the building's art");
    Listener art, again;
    // Class 2 has two tries, at 0 and 1 s, and the script fails both, so the failure is final.
    m_manager->stream("art.bld", 2, false, art.success(), art.failure());
    settle();
    advance(1);
    settle();
    ASSERT_EQ(art.failures(), 1u);
    // Without this call a new request at the same class would only hear the remembered failure.
    // Forgetting drops the descriptor, so the next request starts from a new one and makes the
    // third download.
    m_manager->forgetFailure("art.bld");
    EXPECT_FALSE(m_manager->descriptorFor("art.bld"));
    m_manager->stream("art.bld", 2, false, again.success(), again.failure());
    settle();
    ASSERT_EQ(again.calls.size(), 1u);
    EXPECT_TRUE(again.calls[0].success);
    EXPECT_EQ(m_net->requestCount(url("art.bld")), 3u);
}

TEST_F(RetryTests, ARequestDuringTheBackOffLoadsAtOnceAndTheTimerAddsNothing)
{
    Listener first, second;
    m_manager->stream("again.png", 2, false, first.success(), first.failure());
    settle();
    // The first try has failed and its retry waits for 1 s. This request spends the second and
    // last try of class 2 at once, so both listeners hear the same failure; a timer still acting
    // later would make a third request.
    m_manager->stream("again.png", 2, false, second.success(), second.failure());
    settle();
    EXPECT_EQ(m_net->requestCount(url("again.png")), 2u);
    EXPECT_EQ(first.failures(), 1u);
    EXPECT_EQ(second.failures(), 1u);
    advance(10);
    settle();
    EXPECT_EQ(m_net->requestCount(url("again.png")), 2u);
}

TEST_F(RetryTests, ACancelledDownloadFailsAtOnce)
{
    m_net->script[url("cancel.png")] = { Reply::cancelled() };
    Listener listener;
    m_manager->stream("cancel.png", 1, false, listener.success(), listener.failure());
    settle();
    EXPECT_EQ(listener.failures(), 1u);
    // A class 1 failure would normally leave three more tries. A cancellation uses none of them,
    // so the retry count stays 0 and no timer is waiting.
    EXPECT_EQ(m_manager->descriptorFor("cancel.png")->getRetryCount(), 0);
    advance(10);
    settle();
    EXPECT_EQ(m_net->requestCount(url("cancel.png")), 1u);
}

TEST_F(RetryTests, SmallFilesLoadAndOnlyEmptyOnesFail)
{
    m_net->files[url("one.gif")] = tinyGif();
    m_net->files[url("short.xml")] = bytesOf("<a/>");
    // The first download succeeds with no bytes; the second one finds the script used up and gets
    // the file below.
    m_net->script[url("empty.png")] = { Reply::ok({}) };
    m_net->files[url("empty.png")] = bytesOf("second time");
    Listener gif, xml, empty;
    m_manager->stream("one.gif", 1, false, gif.success(), gif.failure());
    m_manager->stream("short.xml", 1, false, xml.success(), xml.failure());
    m_manager->stream("empty.png", 1, false, empty.success(), empty.failure());
    settle();
    EXPECT_EQ(gif.successes(), 1u);
    EXPECT_EQ(gif.calls[0].bytes, tinyGif());
    EXPECT_EQ(xml.successes(), 1u);
    EXPECT_TRUE(empty.calls.empty()) << "an empty body is a failed try";
    // Had the empty body been stored, the retry would read it back from disk and never reach the
    // server.
    EXPECT_FALSE(ImageCache::sharedImageCache().hasImageDataWithKey(url("empty.png")));
    advance(1);
    settle();
    EXPECT_EQ(empty.successes(), 1u);
    // What loaded went to the disk cache under its path name.
    EXPECT_TRUE(fileExists(ImageCache::sharedImageCache().getCacheDirectoryName() / "_content_one.gif"));
}

TEST_F(RetryTests, AnEmptyCachedFileFailsItsTryAndIsDownloadedAgain)
{
    ImageCache& cache = ImageCache::sharedImageCache();
    ASSERT_TRUE(createFolder(cache.getCacheDirectoryName()).ok());
    // Both copies are planted under the names the cache derives from the addresses, so the first
    // try of each key reads the disk before the network.
    ASSERT_TRUE(writeFileAtomically(cache.getCacheDirectoryName() / "_content_stale.png", std::string_view()).ok());
    ASSERT_TRUE(writeFileAtomically(cache.getCacheDirectoryName() / "_content_short.png", "twenty bytes of data").ok());
    m_net->files[url("stale.png")] = bytesOf("fresh bytes");
    Listener stale, shortFile;
    m_manager->stream("stale.png", 1, false, stale.success(), stale.failure());
    m_manager->stream("short.png", 1, false, shortFile.success(), shortFile.failure());
    settle();
    EXPECT_EQ(shortFile.successes(), 1u) << "a short cached file is a file";
    EXPECT_EQ(m_net->requestCount(url("short.png")), 0u);
    EXPECT_TRUE(stale.calls.empty());
    EXPECT_FALSE(cache.hasImageDataWithKey(url("stale.png"))) << "the empty copy is deleted";
    advance(1);
    settle();
    ASSERT_EQ(stale.successes(), 1u);
    EXPECT_EQ(stale.calls[0].bytes, bytesOf("fresh bytes"));
    // The first try was spent on the empty copy without a download, so the retry one second later
    // makes the only request.
    EXPECT_EQ(m_net->requestCount(url("stale.png")), 1u);
}

TEST_F(RetryTests, VersionsOfOnePathShareTheCachedFile)
{
    m_net->files[url("a/b.png?v=3")] = bytesOf("version three");
    Listener first;
    m_manager->stream("a/b.png?v=3", 1, false, first.success(), first.failure());
    settle();
    // The slash inside the key becomes an underscore and the query is dropped, so v=3 and v=4 map
    // to the same file name. While that file exists, a changed query alone does not bring new
    // bytes.
    EXPECT_TRUE(fileExists(ImageCache::sharedImageCache().getCacheDirectoryName() / "_content_a_b.png"));
    Listener second;
    m_manager->stream("a/b.png?v=4", 1, false, second.success(), second.failure());
    settle();
    ASSERT_EQ(second.successes(), 1u);
    EXPECT_EQ(second.calls[0].bytes, bytesOf("version three")) << "read from the shared cache file";
    EXPECT_EQ(m_net->requestCount(url("a/b.png?v=4")), 0u);
}

} // namespace
} // namespace tessaly::test
