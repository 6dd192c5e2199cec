/*
 * Posts named notifications through a NotificationCenter and compares the order in which callbacks
 * write to a log. Observers are registered under an owner, which is a plain address or a shared
 * pointer, or under a token whose lifetime bounds the registration. Much of the checking concerns
 * changes made while a post is being delivered: removals, additions, dying owners and nested
 * posts. Tests built on the fixture start with a new centre and an empty log.
 */
#include "foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tessaly {
namespace {

class NotificationCenterTest : public ::testing::Test {
protected:
    // An observer callback that records `label` when called.
    NotificationCenter::Callback record(std::string label)
    {
        // The label is captured by value because the parameter is gone once this returns. The
        // callback also keeps the fixture's address, so it must not be called after the fixture
        // ends.
        return [this, label](const Notification&) { m_log.push_back(label); };
    }

    NotificationCenter m_center;
    std::vector<std::string> m_log;
    int m_ownerA = 0, m_ownerB = 0, m_ownerC = 0; // addresses serve as owner identities
};

TEST_F(NotificationCenterTest, DeliversSynchronouslyInRegistrationOrderWithSenderAndUserInfo)
{
    const int sender = 0;
    Notification seen;
    // The same owner registers before and after another one, so the order b, a, b2 can come only
    // from the order of registration, not from grouping by owner.
    m_center.addObserver("done", nullptr, &m_ownerB, record("b"));
    m_center.addObserver("done", nullptr, &m_ownerA, [&](const Notification& n) {
        seen = n;
        m_log.push_back("a");
    });
    m_center.addObserver("other", nullptr, &m_ownerC, record("c"));
    m_center.addObserver("done", nullptr, &m_ownerB, record("b2"));

    m_center.post("done", &sender, Value::dictionary({ { "count", 3 } }));
    EXPECT_EQ(m_log, (std::vector<std::string> { "b", "a", "b2" }));
    EXPECT_EQ(seen.name, "done");
    EXPECT_EQ(seen.sender, &sender);
    EXPECT_EQ(seen.userInfo["count"].asInt(), 3);
}

TEST_F(NotificationCenterTest, SenderFilterAndNamelessObservers)
{
    // Both hold 0 on purpose: a sender is told apart by its address, not its value.
    const int mine = 0, theirs = 0;
    m_center.addObserver("tick", &mine, &m_ownerA, record("mine only"));
    m_center.addObserver("", nullptr, &m_ownerB, record("everything"));
    // The second registration hears all three posts, the first only the one from its own sender,
    // which gives 1 + 2 + 1 entries.
    m_center.post("tick", &theirs);
    m_center.post("tick", &mine);
    m_center.post("tock");
    EXPECT_EQ(m_log, (std::vector<std::string> { "everything", "mine only", "everything", "everything" }));
}

TEST_F(NotificationCenterTest, RemoveObserverDropsEveryRegistrationOfTheOwnerOrOneName)
{
    m_center.addObserver("x", nullptr, &m_ownerA, record("a-x"));
    m_center.addObserver("y", nullptr, &m_ownerA, record("a-y"));
    m_center.addObserver("x", nullptr, &m_ownerB, record("b-x"));
    // Removal with a name takes only that registration: "a-x" still hears the next post of "x",
    // and goes with the removal that names no event.
    m_center.removeObserver(&m_ownerA, "y");
    m_center.post("y");
    m_center.post("x");
    m_center.removeObserver(&m_ownerA);
    m_center.post("x");
    EXPECT_EQ(m_log, (std::vector<std::string> { "a-x", "b-x", "b-x" }));
    EXPECT_EQ(m_center.observerCount(), 1u);
}

// A removal takes effect within the running post: an observer removed before its turn is skipped,
// while one that has already run stays in that post's log. The others must be neither skipped nor
// called twice.
TEST_F(NotificationCenterTest, RemovalDuringAPost)
{
    struct Case {
        const char* name;
        int remover; // index of the observer that removes
        int removed; // index of the owner it removes
        std::vector<std::string> firstPost;
        std::vector<std::string> secondPost;
    };
    const std::vector<Case> cases = {
        { "removes a later one", 0, 2, { "0", "1" }, { "0", "1" } },
        { "removes itself", 1, 1, { "0", "1", "2" }, { "0", "2" } },
        { "removes an earlier one", 2, 0, { "0", "1", "2" }, { "1", "2" } },
    };
    for (const auto& c : cases) {
        NotificationCenter center;
        std::vector<std::string> log;
        int owners[3] = {};
        for (int i = 0; i < 3; ++i) {
            // The index is captured by value because it changes with each turn of the loop.
            // Logging comes before removing, so an observer that removes itself still appears in
            // the first post.
            center.addObserver("n", nullptr, &owners[i], [&, i](const Notification&) {
                log.push_back(std::to_string(i));
                if (i == c.remover)
                    center.removeObserver(&owners[c.removed]);
            });
        }
        center.post("n");
        EXPECT_EQ(log, c.firstPost) << c.name;
        log.clear();
        // In the first and last case the remover runs again and removes an owner that is already
        // gone, which must change nothing.
        center.post("n");
        EXPECT_EQ(log, c.secondPost) << c.name;
    }
}

TEST_F(NotificationCenterTest, ObserverAddedDuringAPostHearsOnlyLaterPosts)
{
    m_center.addObserver("n", nullptr, &m_ownerA, [this](const Notification&) {
        m_log.push_back("a");
        // The guard holds only in the first post; without it each later post would register one
        // more "b".
        if (m_log.size() == 1)
            m_center.addObserver("n", nullptr, &m_ownerB, record("b"));
    });
    m_center.post("n");
    EXPECT_EQ(m_log, (std::vector<std::string> { "a" }));
    m_center.post("n");
    EXPECT_EQ(m_log, (std::vector<std::string> { "a", "a", "b" }));
}

struct Listener {
    // A pointer to the fixture's log, so what was recorded can still be read once the listener is
    // gone.
    std::vector<std::string>* log;
    void heard() { log->push_back("listener"); }
};

TEST_F(NotificationCenterTest, GoneWeakOwnerIsNeverCalled)
{
    auto listener = std::make_shared<Listener>(Listener { &m_log });
    // The callback holds only a weak pointer. A shared one would keep the listener alive from
    // inside its own registration, and reset() would not end it.
    std::weak_ptr<Listener> weak = listener;
    m_center.addObserver("n", nullptr, listener, [weak](const Notification&) {
        // Only reached while the owner lives; the centre checks before calling.
        weak.lock()->heard();
    });
    m_center.post("n");
    listener.reset();
    m_center.post("n");
    EXPECT_EQ(m_log, (std::vector<std::string> { "listener" }));
    EXPECT_EQ(m_center.observerCount(), 0u) << "expired registrations are dropped";
}

TEST_F(NotificationCenterTest, OwnerDyingInsideAnEarlierCallbackOfTheSamePostIsNotCalled)
{
    auto listener = std::make_shared<Listener>(Listener { &m_log });
    std::weak_ptr<Listener> weak = listener;
    m_center.addObserver("n", nullptr, &m_ownerA, [&](const Notification&) {
        m_log.push_back("killer");
        // Drops the last shared pointer after delivery has begun. The centre therefore has to
        // check each owner just before its call; a single check at the start of the post would let
        // the next callback dereference null.
        listener.reset();
    });
    m_center.addObserver("n", nullptr, listener, [weak](const Notification&) { weak.lock()->heard(); });
    m_center.post("n");
    EXPECT_EQ(m_log, (std::vector<std::string> { "killer" }));
}

TEST_F(NotificationCenterTest, WeakOwnerCanBeRemovedByItsRawPointer)
{
    auto listener = std::make_shared<Listener>(Listener { &m_log });
    m_center.addObserver("n", nullptr, listener, record("listener"));
    // The address inside the shared pointer identifies the owner, so either form names the same
    // registration.
    m_center.removeObserver(listener.get());
    m_center.post("n");
    EXPECT_TRUE(m_log.empty());
}

TEST_F(NotificationCenterTest, TokenRegistrationEndsWithTheToken)
{
    {
        ObserverToken token = m_center.observe("n", nullptr, record("token"));
        EXPECT_TRUE(token.isActive());
        m_center.post("n");
        // Moving hands the registration over without ending it: the post after the move is still
        // heard, and the one after the scope is not.
        ObserverToken moved = std::move(token);
        EXPECT_FALSE(token.isActive());
        m_center.post("n");
    }
    m_center.post("n");
    EXPECT_EQ(m_log, (std::vector<std::string> { "token", "token" }));

    // A token removing itself mid-post, and a token outliving its centre.
    ObserverToken self;
    // The token is declared beforehand because the callback refers to it, and it ends its own
    // registration while that callback is running.
    self = m_center.observe("n", nullptr, [&](const Notification&) {
        m_log.push_back("self");
        self.reset();
    });
    m_center.post("n");
    m_center.post("n");
    // Two entries from the first token and one from this one; the second post finds nobody.
    EXPECT_EQ(m_log.size(), 3u);

    ObserverToken orphan;
    {
        NotificationCenter local;
        // The token outlives the centre it came from and must then report itself inactive.
        orphan = local.observe("n", nullptr, record("never"));
    }
    EXPECT_FALSE(orphan.isActive());
}

TEST_F(NotificationCenterTest, HookSeesEveryPostBeforeObservers)
{
    std::vector<std::string> hooked;
    const int sender = 0;
    m_center.setPostHook([&](const Notification& n) {
        hooked.push_back(n.name + (n.sender == &sender ? "@sender" : "") + ":" + n.userInfo.describe());
        m_log.push_back("hook");
    });
    m_center.addObserver("a", nullptr, &m_ownerA, record("observer"));
    m_center.post("a", &sender, Value::dictionary({ { "k", "v" } }));
    // The hook runs even for a post that no observer hears.
    m_center.post("unobserved");
    EXPECT_EQ(m_log, (std::vector<std::string> { "hook", "observer", "hook" }));
    ASSERT_EQ(hooked.size(), 2u);
    // rfind with position 0 tests whether the text starts with the prefix.
    EXPECT_EQ(hooked[0].rfind("a@sender:", 0), 0u);
    EXPECT_NE(hooked[0].find("\"k\""), std::string::npos);
    m_center.setPostHook(nullptr);
    m_center.post("a");
    EXPECT_EQ(hooked.size(), 2u);
}

TEST_F(NotificationCenterTest, NestedPostsDeliverInnerFirst)
{
    m_center.addObserver("outer", nullptr, &m_ownerA, [this](const Notification&) {
        // A nested post is delivered in full before the outer one goes on to its next observer; it
        // is not queued until afterwards.
        m_log.push_back("outer-1");
        m_center.post("inner");
    });
    m_center.addObserver("inner", nullptr, &m_ownerB, record("inner"));
    m_center.addObserver("outer", nullptr, &m_ownerC, record("outer-2"));
    m_center.post("outer");
    EXPECT_EQ(m_log, (std::vector<std::string> { "outer-1", "inner", "outer-2" }));
}

TEST(NotificationCenterDefault, IsOneCentre)
{
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}

} // namespace
} // namespace tessaly
