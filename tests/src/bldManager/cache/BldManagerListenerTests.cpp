// Requests, answers and listeners of the building-art cache.
#include "BldCacheFixture.h"
#include "support/ConsoleCapture.h"

using namespace tessaly;
using namespace tessaly::bldtest;

namespace {

using Journal = std::vector<std::string>;

// The whole path of a load: the first request creates the entry and asks the stream, later ones
// just add their listener, and the answer fills the entry, sets the height and calls the listeners
// in order of registration.
TEST_F(BldCacheTest, RequestsEachBuildingOnceAndTellsEveryListenerOnceWhenTheArtArrives)
{
    Journal journal;
    Listener first("first", &journal), second("second", &journal);
    auto a = building("a");
    manager.loadArt(a, IResourceStream::kClassNormal, &first.callback, false);
    manager.loadArt(a, IResourceStream::kClassNormal, &second.callback, false);

    ASSERT_EQ(stream.requests().size(), 1u) << "a building still loading is not requested again";
    const auto& request = stream.requests().front();
    EXPECT_EQ(request.key, "a.bld");
    EXPECT_EQ(request.classification, IResourceStream::kClassNormal);
    EXPECT_FALSE(request.skipVersioning);
    // The cache passes its own callbacks, not the listener's; listeners are known to the cache
    // alone and are found by building key.
    EXPECT_EQ(request.success, manager.artLoadedCallback());
    EXPECT_EQ(request.failure, manager.artFailedCallback());
    EXPECT_FALSE(manager.isArtLoaded(a));
    EXPECT_TRUE(journal.empty());

    // The height must differ from the 30 a TestDescription starts with, or the check below would
    // pass without an update.
    const Bytes file = make(idleArt(42));
    stream.deliver("a.bld", file);
    EXPECT_EQ(journal, (Journal { "first:a", "second:a" }));
    EXPECT_TRUE(manager.isArtLoaded(a));
    EXPECT_EQ(a->buildingHeight, 42) << "the description learns the art's height";
    const std::size_t artSize = load(file)->getSize();
    EXPECT_EQ(manager.bldCacheSize(), artSize);
    EXPECT_EQ(manager.agedArtCount(), 1u);
    EXPECT_EQ(manager.listenerCount("a"), 0u) << "listeners hear once and must register again";

    // A repeated answer for art already held changes nothing and calls nobody.
    manager.onArtLoaded("a.bld", file.data(), file.size());
    EXPECT_EQ(manager.bldCacheSize(), artSize);
    EXPECT_EQ(journal.size(), 2u);

    // Asking again for loaded art: no request; a new listener hears at once.
    Listener late("late", &journal);
    // This load without a listener announces the key too. If first and second were still
    // registered, they would show up a second time in the journal.
    manager.loadArt(a, IResourceStream::kClassNormal, nullptr, false);
    manager.loadArt(a, IResourceStream::kClassNormal, &late.callback, false);
    EXPECT_EQ(stream.requests().size(), 1u);
    EXPECT_EQ(journal, (Journal { "first:a", "second:a", "late:a" }));
}

// A second registration moves the listener to the end instead of adding it again: first, second,
// first leaves second, first.
TEST_F(BldCacheTest, ListenerRegisteredTwiceStandsOnceAtTheEnd)
{
    Journal journal;
    Listener first("first", &journal), second("second", &journal);
    manager.registerForBuildingArtUpdate("a", &first.callback);
    manager.registerForBuildingArtUpdate("a", &second.callback);
    manager.registerForBuildingArtUpdate("a", &first.callback);
    manager.registerForBuildingArtUpdate("a", nullptr); // refused, not stored
    EXPECT_EQ(manager.listenerCount("a"), 2u);

    // The listeners were registered before any request for the key existed. Registration goes by
    // key and needs no cache entry, so the load can pass no listener and the answer still finds
    // both.
    auto a = building("a");
    manager.loadArt(a, IResourceStream::kClassNormal, nullptr, false);
    stream.deliver("a.bld", make(idleArt()));
    EXPECT_EQ(journal, (Journal { "second:a", "first:a" }));
}

TEST_F(BldCacheTest, LoadOfLoadedArtCallsEveryListenerWaitingOnTheKey)
{
    auto a = building("a");
    loaded(a, make(idleArt()));
    Journal journal;
    Listener waiting("waiting", &journal), asking("asking", &journal);
    manager.registerForBuildingArtUpdate("a", &waiting.callback);
    // The new listener is appended and then the whole list is announced, so one that registered
    // after the art arrived is served by somebody else's load.
    manager.loadArt(a, IResourceStream::kClassNormal, &asking.callback, false);
    EXPECT_EQ(journal, (Journal { "waiting:a", "asking:a" }));
}

// A failure removes the entries but keeps the listeners. Were an entry left behind, the next load
// would take it for one still loading and never ask again.
TEST_F(BldCacheTest, AFailedDownloadIsAskedForAgainByTheNextRequestAndTheWaitingListenerHearsIt)
{
    Journal journal;
    Listener first("first", &journal), later("later", &journal);
    auto a = building("a");
    auto b = building("b", "a.bld"); // a second building of the same file, waiting alongside
    manager.loadArt(a, IResourceStream::kClassNormal, &first.callback, false);
    manager.loadArt(b, IResourceStream::kClassNormal, nullptr, false);
    // Both entries wait on this address, so one failure removes them both, while the address is
    // forgotten once.
    stream.fail("a.bld");
    EXPECT_EQ(stream.forgotten(), (std::vector<std::string> { "a.bld" }));
    EXPECT_EQ(manager.cachedArtCount(), 0u) << "no entry is left to wait for an answer that never comes";

    manager.loadArt(a, IResourceStream::kClassNormal, &later.callback, false);
    // Two requests came from a and b before the failure, since they are separate buildings, and
    // one from a after it.
    EXPECT_EQ(stream.requestCount("a.bld"), 3u) << "the failed file is requested again";
    stream.deliver("a.bld", make(idleArt(7)));
    EXPECT_TRUE(manager.isArtLoaded(a));
    // The entry of b went with the failure and was not requested again, so this answer has no
    // place to put its art.
    EXPECT_FALSE(manager.isArtLoaded(b)) << "b asks again itself";
    // Listener first was registered before the failure and did not register again, yet it hears
    // the retry.
    EXPECT_EQ(journal, (Journal { "first:a", "later:a" }));
}

TEST_F(BldCacheTest, FailedOrUnreadableFileLeavesTheBuildingWithoutArtAndItsListenersUncalled)
{
    struct Case {
        const char* name;
        Bytes file; // empty: the download fails
        const char* reason; // what the error line says besides the address
    };
    const Case cases[] = {
        { "failed download", {}, "" },
        { "unreadable file", Bytes { 's', 'c', 6, 0, 1, 2, 3 }, "" },
        // Refused from the frame's descriptor, before a row of its 4.3 G pixels is decoded.
        { "GIF frame past its screen", gifSheetFramePastItsScreen(),
            "GIF frame of 65535 x 65535 at 0,0 lies outside its screen of 18 x 10" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A cache of its own for each case keeps sizes and counts from carrying over; the case
        // name in the key gives each case its own address on the shared stream.
        BldManager cache(&stream, &gl);
        test::ConsoleCapture console;
        Listener listener("l");
        auto a = building(std::string("a-") + c.name);
        cache.loadArt(a, IResourceStream::kClassNormal, &listener.callback, false);
        if (!c.file.empty())
            stream.deliver(a->url, c.file);
        else
            stream.fail(a->url);

        EXPECT_FALSE(cache.isArtLoaded(a));
        EXPECT_TRUE(listener.keys.empty());
        EXPECT_EQ(cache.listenerCount(a->key), 1u) << "the listener still waits";
        EXPECT_EQ(cache.bldCacheSize(), 0u);
        EXPECT_TRUE(console.contains(LogLevel::Error, a->url));
        EXPECT_TRUE(console.contains(LogLevel::Error, c.reason)) << c.reason;
        RenderInfo info;
        // A leftover value, so the check for -1 shows that a refused call resets the info instead
        // of leaving it untouched.
        info.state = 3;
        EXPECT_FALSE(cache.initRenderInfo(a, 0, info));
        EXPECT_EQ(info.state, -1);
        EXPECT_EQ(info.description, nullptr);
        EXPECT_EQ(cache.getCollisionImage(a, 0), nullptr);
    }
}

// A listener can be withdrawn by key or through the description. Neither way cancels the request,
// so the one that stays is still served.
TEST_F(BldCacheTest, UnregisteredAndIgnoringListenersHearNothing)
{
    Listener viaKey("key"), viaArt("art"), staying("staying");
    auto a = building("a");
    manager.loadArt(a, IResourceStream::kClassNormal, &viaKey.callback, false);
    manager.loadArt(a, IResourceStream::kClassNormal, &viaArt.callback, false);
    manager.loadArt(a, IResourceStream::kClassNormal, &staying.callback, false);
    manager.unregisterForBuildingArtUpdate("a", &viaKey.callback);
    manager.ignoreArt(a, &viaArt.callback);
    manager.ignoreArt(a, nullptr); // nothing to withdraw
    stream.deliver("a.bld", make(idleArt()));
    EXPECT_TRUE(viaKey.keys.empty());
    EXPECT_TRUE(viaArt.keys.empty());
    EXPECT_EQ(staying.keys, (std::vector<std::string> { "a" }));
}

// The cache has to check that a listener is still registered just before calling it, not only when
// the announcement starts.
TEST_F(BldCacheTest, ListenerWithdrawnWhileTheKeyIsAnnouncedIsNotCalled)
{
    // A view that goes away because of another view's notice withdraws itself meanwhile.
    Journal journal;
    Listener first("first", &journal);
    auto second = std::make_unique<Listener>("second", &journal);
    // After reset() the second listener no longer exists. A cache that walked a plain copy of its
    // list would call through a dangling pointer here.
    first.onCall = [&] {
        manager.unregisterForBuildingArtUpdate("a", &second->callback);
        second.reset();
    };
    auto a = building("a");
    manager.loadArt(a, IResourceStream::kClassNormal, &first.callback, false);
    manager.loadArt(a, IResourceStream::kClassNormal, &second->callback, false);
    stream.deliver("a.bld", make(idleArt()));
    EXPECT_EQ(journal, (Journal { "first:a" }));
}

TEST_F(BldCacheTest, ListenerRegisteringAgainWhileCalledWaitsForTheNextUpdate)
{
    Listener listener("l");
    auto a = building("a");
    // Registering from inside the call must neither be lost when the announced list is cleared nor
    // be served in the same round, which would call this listener without end.
    listener.onCall = [&] { manager.registerForBuildingArtUpdate("a", &listener.callback); };
    manager.loadArt(a, IResourceStream::kClassNormal, &listener.callback, false);
    stream.deliver("a.bld", make(idleArt()));
    EXPECT_EQ(listener.keys.size(), 1u);
    EXPECT_EQ(manager.listenerCount("a"), 1u);
    // Loading art already held announces the key, which is the next update the listener was
    // waiting for. It registers itself again during this call as well.
    manager.loadArt(a, IResourceStream::kClassNormal, nullptr, false);
    EXPECT_EQ(listener.keys.size(), 2u);
}

TEST_F(BldCacheTest, AnswerForAnEvictedBuildingIsDropped)
{
    auto a = building("a");
    const Bytes file = make(idleArt());
    loaded(a, file);
    manager.shrinkBLDCache(0);
    ASSERT_EQ(manager.cachedArtCount(), 0u);
    // Eviction withdrew the callbacks from the stream, so the late answer is handed to the cache
    // directly. It must not bring the entry back, or the art would take up room nobody asked for.
    manager.onArtLoaded("a.bld", file.data(), file.size());
    EXPECT_EQ(manager.cachedArtCount(), 0u);
    EXPECT_EQ(manager.bldCacheSize(), 0u);
    EXPECT_FALSE(manager.isArtLoaded(a));
}

TEST_F(BldCacheTest, BuildingsSharingOneFileEachGetTheArt)
{
    // Two kinds drawn from one file: one answer of the address fills both entries.
    Journal journal;
    Listener l1("one", &journal), l2("two", &journal);
    auto one = building("one", "shared.bld");
    auto two = building("two", "shared.bld");
    manager.loadArt(one, IResourceStream::kClassNormal, &l1.callback, false);
    manager.loadArt(two, IResourceStream::kClassNormal, &l2.callback, false);
    // Height 7 is neither the initial 30 of a description nor the default 42 of idleArt, so both
    // checks prove that the value came from this file.
    const Bytes file = make(idleArt(7));
    stream.deliver("shared.bld", file);
    EXPECT_TRUE(manager.isArtLoaded(one));
    EXPECT_TRUE(manager.isArtLoaded(two));
    // Each listener hears the key of its own building, not the address the two share.
    EXPECT_EQ(journal, (Journal { "one:one", "two:two" }));
    EXPECT_EQ(one->buildingHeight, 7);
    EXPECT_EQ(two->buildingHeight, 7);
    // The art is charged once for each building, although both came from a single answer.
    EXPECT_EQ(manager.bldCacheSize(), 2 * load(file)->getSize());
    EXPECT_EQ(manager.cachedArtCount(), 2u);
}

// A null description has neither key nor address, so the load has to stop before it makes a
// request or an entry.
TEST_F(BldCacheTest, RequestWithoutDescriptionIsRefused)
{
    Listener listener("l");
    manager.loadArt(nullptr, IResourceStream::kClassNormal, &listener.callback, false);
    EXPECT_TRUE(stream.requests().empty());
    EXPECT_FALSE(manager.isArtLoaded(nullptr));
    EXPECT_EQ(manager.cachedArtCount(), 0u);
}

} // namespace
