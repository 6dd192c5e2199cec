/*
 * Exercises a queue that holds award messages until the next tick and then announces each as a
 * notification whose sender is the entry. The fixture observes that notification and records
 * messages and screen points, and its movable camera shows when positions are converted. The tests
 * cover order, clearing and entries added during an announcement. The last one runs the path
 * through ViewManager, where an announced entry becomes an effect view in the popup layer.
 */
#include "EffectsFixture.h"
#include "foundation/NotificationCenter.h"
#include "shell/ViewManager.h"
#include "shell/effects/AwardEffect.h"
#include "shell/effects/AwardEffectQueue.h"
#include "ui/Window.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly::test {
namespace {

class AwardEffectQueueTest : public EffectsFixture {
protected:
    void SetUp() override
    {
        EffectsFixture::SetUp();
        NotificationCenter::defaultCenter().addObserver(
            AwardEffectQueue::kAwardPopup, nullptr, this, [this](const Notification& n) {
                // The sender is the queue entry itself. Its values are copied out here because the
                // entries are gone from the queue once the tick is over.
                const auto* entry = static_cast<const AwardEffectQueueObject*>(n.sender);
                announced.push_back(entry->message);
                points.push_back({ entry->screenX, entry->screenY });
                EXPECT_TRUE(n.userInfo.isNull());
            });
    }
    void TearDown() override
    {
        // The observer's callback captures this, so it must be removed before the fixture goes, or
        // a later announcement would call into a destroyed object.
        NotificationCenter::defaultCenter().removeObserver(this);
        EffectsFixture::TearDown();
    }

    // A camera that can move: screen = garden * 10 + offset.
    AwardEffectQueueObject::Projection camera()
    {
        // The lambda reads offsetX through this at the moment it is called. Changing the offset
        // after queuing therefore reveals whether the projection ran before or after the change.
        return [this](float x, float, float z, float& sx, float& sy, float& sz) {
            sx = x * 10 + offsetX;
            sy = z * 10;
            sz = x + z;
            return true;
        };
    }

    AwardEffectQueue queue;
    std::vector<std::string> announced;
    std::vector<Point> points;
    float offsetX = 0;
};

// The delays are 0, 1 and 2, yet one tick announces all three in the order they were added. The
// second tick adds nothing, so an entry is announced once.
TEST_F(AwardEffectQueueTest, EntriesOfOneFrameAreAnnouncedInOrderOnTheNextTickWhateverTheirDelay)
{
    queue.addToQueue(0, { 1, 1 }, "+10", 0, 1, false, camera());
    queue.addToQueue(1, { 2, 2 }, "+20", 0, 1, false, camera());
    queue.addToQueue(2, { 3, 3 }, "+30", 0, 1, false, camera());
    EXPECT_TRUE(announced.empty());
    queue.tick();
    EXPECT_EQ(announced, (std::vector<std::string> { "+10", "+20", "+30" }));
    EXPECT_TRUE(queue.entries().empty());
    queue.tick();
    EXPECT_EQ(announced.size(), 3u);
}

// Position (4, 7) becomes (4 * 10 + 0, 7 * 10) = (40, 70) when projected on queuing. Projected at
// tick time, after the pan, x would be 540. The second entry passes false and keeps its
// coordinates as screen points.
TEST_F(AwardEffectQueueTest, GardenPositionIsProjectedWhenQueuedNotWhenShown)
{
    queue.addToQueue(0, { 4, 7 }, "iso", 0, 1, true, camera());
    queue.addToQueue(0, { 4, 7 }, "screen", 0, 1, false, camera());
    offsetX = 500; // the camera pans before the next frame
    queue.tick();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].x, 40);
    EXPECT_EQ(points[0].y, 70);
    EXPECT_EQ(points[1].x, 4);
    EXPECT_EQ(points[1].y, 7);
}

TEST_F(AwardEffectQueueTest, ClearDropsEntriesUnshown)
{
    queue.addToQueue(0, { 1, 1 }, "+10", 0, 1, false, camera());
    queue.clear();
    queue.tick();
    EXPECT_TRUE(announced.empty());
}

// Adding from inside the announcement changes the queue while it is being worked through. The new
// entry must neither join the running tick nor get lost.
TEST_F(AwardEffectQueueTest, AnEntryQueuedWhileAnnouncingWaitsForTheNextFrame)
{
    NotificationCenter::defaultCenter().addObserver(
        AwardEffectQueue::kAwardPopup, nullptr, &queue, [this](const Notification&) {
            // Relies on the fixture's observer, registered earlier, having recorded the message
            // already. The size is then 1 for "first", which queues "later", and 2 for "later",
            // which stops the chain.
            if (announced.size() == 1)
                queue.addToQueue(0, { 0, 0 }, "later", 0, 0, false, camera());
        });
    queue.addToQueue(0, { 1, 1 }, "first", 0, 1, false, camera());
    queue.tick();
    EXPECT_EQ(announced, (std::vector<std::string> { "first" }));
    queue.tick();
    EXPECT_EQ(announced, (std::vector<std::string> { "first", "later" }));
    NotificationCenter::defaultCenter().removeObserver(&queue);
}

// Nothing appears in the layer until the tick, since the effect is created by the announcement and
// not by queuing.
TEST_F(AwardEffectQueueTest, ViewManagerShowsEachEntryAsAnEffectInItsQueuedPopupLayer)
{
    auto manager = std::make_shared<ViewManager>();
    auto window = std::make_shared<Window>(Rect { 0, 0, 1024, 768 });
    manager->setRootView(*window);
    manager->addToAwardEffectQueueWithTimeDelay(0, { 300, 400 }, "+25", 2, 1, false);
    EXPECT_TRUE(manager->queuedPopupLayer()->subviews().empty());
    manager->tickAwardEffectQueue();
    ASSERT_EQ(manager->queuedPopupLayer()->subviews().size(), 1u);
    auto effect = std::dynamic_pointer_cast<AwardEffect>(manager->queuedPopupLayer()->subviews()[0]);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->topString, "+25");
    EXPECT_EQ(effect->point().x, 300);
    EXPECT_EQ(effect->point().y, 400);
    EXPECT_NE(effect->topImage, nullptr);
    ASSERT_EQ(effect->lineViews().size(), 1u);
    // The effect is gone once its fade-out has run.
    advance(1.75);
    EXPECT_TRUE(manager->queuedPopupLayer()->subviews().empty());
}

} // namespace
} // namespace tessaly::test
