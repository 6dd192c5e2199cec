/*
 * Exercises picture requests from the mediator down to the stream manager and back to a view or a
 * delegate. A request registers its callbacks with the key's descriptor, and the settle helper
 * runs the load and its announcement. The answer fills the view or calls the delegate, and the
 * request lets go of itself in a later turn. Weak pointers and callback counts show who still owns
 * what after an answer, a withdrawal or the mediator's end.
 */
#include "AssetFixture.h"

#include "AssetManager/RLMCallbackInfo.h"
#include "AssetManager/ResourceLoadDescriptor.h"
#include "AssetManager/ResourceLoadImageDelegate.h"
#include "AssetManager/ResourceLoadMediator.h"
#include "ui/Image.h"
#include "ui/ImageView.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace tessaly::test {
namespace {

class ImageCatcher : public ResourceLoadImageDelegate {
public:
    // A null picture is stored as well, so the vector's size counts answers and a null entry marks
    // bytes that could not be decoded.
    void getImage(std::shared_ptr<Image> image) override { images.push_back(std::move(image)); }
    std::vector<std::shared_ptr<Image>> images;
};

class ResourceLoadMediatorTests : public AssetFixture {
protected:
    void SetUp() override
    {
        // The badge is listed in the catalogue and is therefore served under the catalogue base;
        // the garbage file is not listed and is served under the plain base.
        makeManager({ { "ui/badge.png", "2" } });
        m_net->files[m_net->catalogBase + "ui/badge.png"] = pngBytes(6, 4);
        m_net->files[m_net->base + "ui/garbage.png"] = bytesOf("these bytes are no picture");
    }
    // Built with the fixture, before SetUp makes the manager, so it is given the world and not a
    // manager. As a member of the derived class it is destroyed before the fixture's own members.
    ResourceLoadMediator m_mediator { m_world };
};

TEST_F(ResourceLoadMediatorTests, APictureArrivesInTheViewWhichIsUnhidden)
{
    auto view = std::make_shared<ImageView>();
    view->setHidden(true);
    m_mediator.streamToImageView("ui/badge.png", view, false);
    EXPECT_EQ(m_manager->descriptorFor("ui/badge.png")->getClassification(), 1);
    EXPECT_FALSE(view->image()) << "nothing inside the request";
    settle();
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->pixelWidth(), 6);
    EXPECT_EQ(view->image()->pixelHeight(), 4);
    EXPECT_FALSE(view->isHidden());
}

TEST_F(ResourceLoadMediatorTests, AFailedPictureLeavesTheViewAsItWas)
{
    auto previous = Image::fromData(pngBytes(2, 2));
    ASSERT_TRUE(previous.ok());
    auto view = std::make_shared<ImageView>();
    view->setImage(*previous);
    view->setHidden(true);
    m_mediator.streamToImageView("ui/missing.png", view, true);
    // The steps follow the longest back-off in RetryTests, 1, 2 and 4 s for classes 0 and 1. After
    // them the last try has failed whatever class the request got, and only then would a failure
    // reach the view.
    settle();
    advance(1);
    settle();
    advance(2);
    settle();
    advance(4);
    settle();
    EXPECT_EQ(view->image(), *previous);
    EXPECT_TRUE(view->isHidden());
}

TEST_F(ResourceLoadMediatorTests, ADelegateHearsThePictureAndTheRequestLetsGoAfterwards)
{
    auto catcher = std::make_shared<ImageCatcher>();
    // The returned pointer is kept only weakly, so the request's hold on itself is the one thing
    // that can keep it alive until the answer.
    std::weak_ptr<RLMCallbackInfo> info = m_mediator.streamImage("ui/badge.png", catcher);
    auto undecodable = std::make_shared<ImageCatcher>();
    m_mediator.streamImage("ui/garbage.png", undecodable);
    ASSERT_FALSE(info.expired()) << "the request keeps itself until its load ends";
    settle();
    ASSERT_EQ(catcher->images.size(), 1u);
    ASSERT_TRUE(catcher->images[0]);
    EXPECT_EQ(catcher->images[0]->pixelWidth(), 6);
    ASSERT_EQ(undecodable->images.size(), 1u);
    EXPECT_FALSE(undecodable->images[0]) << "bytes that are no picture give no image";
    // Time need not move; the loop only needs another turn for the release to run.
    advance(0);
    EXPECT_TRUE(info.expired()) << "released in the turn after its answer";
}

TEST_F(ResourceLoadMediatorTests, AGoneDelegateIsNotCalled)
{
    auto catcher = std::make_shared<ImageCatcher>();
    auto info = m_mediator.streamImage("ui/badge.png", catcher);
    // If the request owned its delegate, this pointer would still be alive after the answer,
    // because info keeps the request itself alive through the settle.
    std::weak_ptr<ImageCatcher> watch = catcher;
    catcher.reset();
    settle();
    EXPECT_TRUE(watch.expired());
    info->delegate.reset();
}

TEST_F(ResourceLoadMediatorTests, EmptyKeysAndMissingViewsAreRefused)
{
    // Comparing the count before and after shows that a refused request leaves no descriptor
    // behind in the manager.
    const std::size_t before = m_manager->descriptorCount();
    m_mediator.streamToImageView("", std::make_shared<ImageView>(), false);
    m_mediator.streamToImageView("ui/badge.png", nullptr, false);
    EXPECT_FALSE(m_mediator.streamImage("", std::weak_ptr<ResourceLoadImageDelegate>()));
    EXPECT_EQ(m_manager->descriptorCount(), before);
}

// A request still waiting for its picture when its game ends, its mediator goes or its caller
// lets go is withdrawn from the stream manager, which keeps its callbacks by address: nothing is
// left holding itself (or its view), and the load's later answer reaches no one.
TEST_F(ResourceLoadMediatorTests, ARequestWithdrawnBeforeItsAnswerIsGoneAndHearsNothing)
{
    struct Row {
        const char* name;
        std::function<void(std::optional<ResourceLoadMediator>&, std::shared_ptr<RLMCallbackInfo>&)> end;
        std::size_t callbacksLeft; // the picture view's request stays when only the delegate's goes
    };
    // Each row starts with two callbacks on one descriptor, one for the view and one for the
    // delegate. The first two rows end both, leaving 0; cleanup ends only the request it is called
    // on, so 2 - 1 = 1 stays.
    const Row rows[] = {
        { "the game's end withdraws them", [](auto& mediator, auto&) { mediator->withdrawAll(); }, 0 },
        { "the mediator goes", [](auto& mediator, auto&) { mediator.reset(); }, 0 },
        { "the caller cleans up", [](auto&, auto& request) { request->cleanup(); }, 1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // An optional lets a row destroy the mediator in the middle of the test, and each row gets
        // a new one.
        std::optional<ResourceLoadMediator> mediator(std::in_place, m_world);
        auto view = std::make_shared<ImageView>();
        auto catcher = std::make_shared<ImageCatcher>();
        mediator->streamToImageView("ui/badge.png", view, false);
        auto request = mediator->streamImage("ui/badge.png", catcher);
        std::weak_ptr<RLMCallbackInfo> watch = request;
        std::weak_ptr<ImageView> viewWatch = view;
        auto descriptor = m_manager->descriptorFor("ui/badge.png");
        ASSERT_TRUE(descriptor);
        EXPECT_EQ(descriptor->callbackCount(), 2u);
        EXPECT_EQ(mediator->liveRequestCount(), 2u);

        row.end(mediator, request);
        EXPECT_EQ(descriptor->callbackCount(), row.callbacksLeft) << "the withdrawn callbacks left the manager";
        // The test's own reference has to go first, or the weak pointer could not tell whether the
        // request still holds itself.
        request.reset();
        EXPECT_TRUE(watch.expired()) << "no request keeps itself";
        view.reset();
        EXPECT_EQ(viewWatch.expired(), row.callbacksLeft == 0) << "nor the view it was to fill";
        // Only the cleanup row has a request left here. The guard also keeps the row that reset
        // the optional from reaching through an empty one.
        if (row.callbacksLeft)
            mediator->withdrawAll();
        settle();
        advance(0);
        EXPECT_TRUE(catcher->images.empty()) << "the load's answer reaches no withdrawn request";
        EXPECT_EQ(descriptor->callbackCount(), 0u);
        EXPECT_TRUE(viewWatch.expired());
    }
}

// The mediator counts the requests still alive: an answered request that let go of itself is
// not, one its caller keeps is (no longer holding itself), and the caller's stays its own when the
// mediator goes.
TEST_F(ResourceLoadMediatorTests, TheMediatorCountsOnlyTheRequestsStillAlive)
{
    std::optional<ResourceLoadMediator> mediator(std::in_place, m_world);
    auto catcher = std::make_shared<ImageCatcher>();
    // The same delegate is asked for twice: the first request is left to itself and the second is
    // held by the caller, so one answer each gives two pictures but only one request to outlive
    // its answer.
    std::weak_ptr<RLMCallbackInfo> released = mediator->streamImage("ui/badge.png", catcher);
    auto kept = mediator->streamImage("ui/badge.png", catcher);
    EXPECT_EQ(mediator->liveRequestCount(), 2u);
    settle();
    advance(0);
    ASSERT_EQ(catcher->images.size(), 2u);
    EXPECT_TRUE(released.expired());
    EXPECT_FALSE(kept->isHeld());
    EXPECT_EQ(mediator->liveRequestCount(), 1u);
    mediator.reset();
    // A count of 1 shows that neither the request nor anything else still owns it once the
    // mediator is gone.
    EXPECT_EQ(kept.use_count(), 1) << "the caller's own";
    EXPECT_EQ(catcher->images.size(), 2u);
}

} // namespace
} // namespace tessaly::test
