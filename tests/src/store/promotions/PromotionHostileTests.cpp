// The cross-promotion tile against a picture server that never stops sending.

#include "src/hog/scenestart/SceneStartFixture.h"

#include "store/MoreGameTileView.h"
#include "support/LoopbackServer.h"
#include "ui/ImageView.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

class PromotionHostileTests : public SceneStartFixture {
protected:
    PromotionHostileTests()
    {
        m_folders = ResourcePaths::folders();
        ResourcePaths::addFolder(TESSALY_RESOURCES_DIR);
        ResourcePaths::addFolder(TESSALY_BUNDLE_PICTURES_DIR);
    }
    ~PromotionHostileTests() override { ResourcePaths::setFolders(m_folders); }

private:
    std::vector<std::filesystem::path> m_folders;
};

TEST_F(PromotionHostileTests, ATilePictureThatNeverEndsIsNotReadPastItsBound)
{
    // Three pieces of 3 MB, the last held back: the tile must stop before the body ends.
    LoopbackServer pictures;
    const std::string piece(3u << 20, 'p');
    pictures.setReply("/tile.png", LoopbackServer::Reply::chunked({ piece, piece, piece }, true));
    Value record = Value::object("XPromoOfferVO",
        Dictionary(
            { { "game_title", Value("游戏") }, { "image_url", Value(pictures.url("/tile.png")) }, { "game_id", 17 },
                { "reward_type", 2 }, { "reward_value", 50 }, { "game_launch_url", Value("https://games.test/17") } }));
    auto tile = MoreGameTileView::initWithData(XPromoOfferVO::fromValue(record));
    const auto picture = tile->thumbnail->image();
    ASSERT_NE(tile->urlConnection, nullptr);
    pictures.release(1); // the second piece
    EXPECT_TRUE(tickUntil([&] { return tile->urlConnection == nullptr; }, 10)) << "still reading";
    EXPECT_LE(tile->imageData.size(), MoreGameTileView::kMaxPictureBytes);
    EXPECT_EQ(tile->thumbnail->image(), picture);
}

} // namespace
} // namespace tessaly::test
