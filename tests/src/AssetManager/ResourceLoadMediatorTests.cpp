#include "AssetFixture.h"

#include "AssetManager/RLMCallbackInfo.h"
#include "AssetManager/ResourceLoadDescriptor.h"
#include "AssetManager/ResourceLoadImageDelegate.h"
#include "AssetManager/ResourceLoadMediator.h"
#include "ui/Image.h"
#include "ui/ImageView.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

class ImageCatcher : public ResourceLoadImageDelegate {
public:
    void getImage(std::shared_ptr<Image> image) override { images.push_back(std::move(image)); }
    std::vector<std::shared_ptr<Image>> images;
};

class ResourceLoadMediatorTests : public AssetFixture {
protected:
    void SetUp() override
    {
        makeManager({ { "ui/badge.png", "2" } });
        m_net->files[m_net->catalogBase + "ui/badge.png"] = pngBytes(6, 4);
        m_net->files[m_net->base + "ui/garbage.png"] = bytesOf("these bytes are no picture");
    }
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
    advance(0);
    EXPECT_TRUE(info.expired()) << "released in the turn after its answer";
}

TEST_F(ResourceLoadMediatorTests, AGoneDelegateIsNotCalled)
{
    auto catcher = std::make_shared<ImageCatcher>();
    auto info = m_mediator.streamImage("ui/badge.png", catcher);
    std::weak_ptr<ImageCatcher> watch = catcher;
    catcher.reset();
    settle();
    EXPECT_TRUE(watch.expired());
    info->delegate.reset();
}

TEST_F(ResourceLoadMediatorTests, EmptyKeysAndMissingViewsAreRefused)
{
    const std::size_t before = m_manager->descriptorCount();
    m_mediator.streamToImageView("", std::make_shared<ImageView>(), false);
    m_mediator.streamToImageView("ui/badge.png", nullptr, false);
    EXPECT_FALSE(m_mediator.streamImage("", std::weak_ptr<ResourceLoadImageDelegate>()));
    EXPECT_EQ(m_manager->descriptorCount(), before);
}

} // namespace
} // namespace tessaly::test
