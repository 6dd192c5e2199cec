#include "src/quests/tutorialpopups/TutorialPopupFixture.h"

#include "services/MicroblogClient.h"
#include "store/ILevelUpHost.h"
#include "store/LevelUpPopup.h"
#include "store/StoreRegistration.h"
#include "store/StoreSession.h"
#include "store/StoreStartup.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly::test {
namespace {

// The level-up popup's way out, recorded.
class RecordingLevelUpHost : public ILevelUpHost {
public:
    std::string decideWhichUrl(const std::string& key) const override { return "http://cdn.example/" + key; }
    bool isSocialLoggedIn() override { return loggedIn; }
    std::vector<Value> findBoards() override { return boards; }
    void postToBoard(const Post& post) override { posts.push_back(post); }
    void uploadGardenImage() override { ++uploads; }
    void showPostPreview(const Post& post, const std::string& linkTitle) override
    {
        previews.push_back(post);
        previewTitles.push_back(linkTitle);
    }
    void updateUserLevel(int level) override { reportedLevels.push_back(level); }

    bool loggedIn = false;
    std::vector<Value> boards { Value("wall-1"), Value("wall-2") };
    std::vector<Post> posts, previews;
    std::vector<std::string> previewTitles;
    std::vector<int> reportedLevels;
    int uploads = 0;
};

class LevelUp : public TutorialPopupFixture {
protected:
    LevelUp()
    {
        registerStorePopups(*views());
        m_store = std::make_unique<StoreSession>([&] {
            StoreSession::Parts parts;
            parts.levelUpHost = host;
            return parts;
        }());
        // Level 7 from 700 experience.
        useLevels({ { 1, 0, 20 }, { 2, 100, 20 }, { 3, 200, 20 }, { 4, 300, 20 }, { 5, 400, 20 }, { 6, 500, 20 },
            { 7, 700, 25 }, { 8, 900, 25 } });
        player()->setXp(700);
        m_screens->queued.clear();
        auto rules = std::make_shared<GameRulesVO>();
        rules->linkBodyFBLevelUpViral = "我升到了 %level% 级！第 %level% 级真好玩";
        rules->appstoreLinkUrl = "https://store.example/tessaly";
        rules->appstoreShortLinkUrl = "https://t.example/ts";
        rules->linkTitleFacebook = "Tessaly";
        rules->genericFacebookWallpostImageURL = "img/wallpost.png";
        game()->setTheGameRules(rules);
        MicroblogClient::sharedInstance()->clear();
        MicroblogClient::sharedInstance()->setLoggedIn(false);
    }
    ~LevelUp() override
    {
        MicroblogClient::sharedInstance()->clear();
        MicroblogClient::sharedInstance()->setLoggedIn(false);
        m_store.reset();
    }

    static Value levelRow(int level)
    {
        auto row = std::make_shared<LevelDefinitionVO>();
        row->level = Value(level);
        row->reward_ingame_cash = "1500";
        row->reward_real_cash = Value(3);
        return Value::object("LevelDefinitionVO", Dictionary {}, row);
    }
    std::shared_ptr<LevelUpPopup> open(const Value& data)
    {
        return std::dynamic_pointer_cast<LevelUpPopup>(views()->showPopup(LevelUpPopup::kClassName, nullptr, data));
    }
    std::shared_ptr<LevelUpPopup> openAtSeven() { return open(Value::dictionary({ { "levelDef", levelRow(7) } })); }
    bool isOpen() const { return TutorialPopupFixture::isOpen(LevelUpPopup::kClassName); }

    // A shop definition: kind, unlock level and the shop flag (absent when null).
    static std::shared_ptr<DecorationVO> item(
        const std::string& did, const std::string& kind, const std::string& unlock, std::optional<std::string> shop)
    {
        auto d = std::make_shared<DecorationVO>();
        d->did = did;
        d->kind = kind;
        d->unlock_level = unlock;
        d->available_in_shop = std::move(shop);
        d->image_path = "building_" + did;
        return d;
    }

    std::shared_ptr<RecordingLevelUpHost> host = std::make_shared<RecordingLevelUpHost>();

private:
    std::unique_ptr<StoreSession> m_store;
};

bool shown(const std::shared_ptr<View>& view)
{
    return view && !view->isHidden();
}

// At level 7 the items the shop opens at 7 (the drawer locks a piece below its unlock level)
// fill this level's four frames and those it opens at 8 the next level's; items of level 6 were
// offered before; expansions, items without an unlock level and items the shop does not offer
// never count; both counts are logged, beyond the frames too.
TEST_F(LevelUp, TheFramesShowTheShopItemsOfThisLevelAndTheNext)
{
    GameModel::DecorationList list;
    for (int i = 0; i < 5; ++i)
        list.push_back(item("70" + std::to_string(i), "1", "7", "1"));
    list.push_back(item("801", "3", "8", "1"));
    list.push_back(item("802", "1", "8", "2"));
    list.push_back(item("601", "1", "6", "1"));
    list.push_back(item("901", "1", "9", "1"));
    // Never counted: an expansion, no unlock level, not in the shop (as "0" and absent).
    list.push_back(item("811", "4", "7", "1"));
    list.push_back(item("812", "1", "0", "1"));
    list.push_back(item("813", "1", "7", "0"));
    list.push_back(item("814", "1", "8", std::nullopt));
    game()->setDecorationDictionary(list);
    auto popup = openAtSeven();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->unlockedCount(), 5);
    EXPECT_EQ(popup->nextLevelCount(), 2);
    const std::vector<bool> thisLevel { shown(popup->unlockedItemFirstTile), shown(popup->unlockedItemSecondTile),
        shown(popup->unlockedItemThirdTile), shown(popup->unlockedItemFourthTile) };
    const std::vector<bool> nextLevel { shown(popup->nextLevelItemOneTile), shown(popup->nextLevelItemTwoTile),
        shown(popup->nextLevelItemThreeTile) };
    EXPECT_EQ(thisLevel, (std::vector<bool> { true, true, true, true }));
    EXPECT_EQ(nextLevel, (std::vector<bool> { true, true, false }));
    EXPECT_TRUE(logged("Number unlocked present: 5  future: 2"));
    // The level, its rewards and the fixed texts; the sounds and the partner report.
    EXPECT_EQ(popup->level, "7");
    EXPECT_EQ(popup->title->text(), "LevelUpPopUp.a1 7！"); // the edition's own stop
    EXPECT_EQ(popup->silver->text(), "1500");
    EXPECT_EQ(popup->gold->text(), "3");
    EXPECT_EQ(popup->m_reward->text(), "LevelUpPopUp.a2");
    EXPECT_EQ(popup->m_purchase->text(), "LevelUpPopUp.a3");
    EXPECT_EQ(popup->m_next->text(), "LevelUpPopUp.a4");
    EXPECT_EQ(popup->viralTellFriendsButton->currentTitle(), "LevelUpPopUp.a5");
    EXPECT_EQ(popup->closeButton->currentTitle(), "LevelUpPopUp.a6");
    EXPECT_EQ(popup->viralPreviewButton->currentTitle(), "LevelUpPopUp.a7");
    // After the view manager's own opening sound.
    ASSERT_GE(sounds.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(sounds.end() - 2, sounds.end()),
        (std::vector<std::string> { "LevelComplete", "LevelUp" }));
    EXPECT_EQ(host->reportedLevels, std::vector<int> { 7 });
    popup->closeButtonClicked();
    EXPECT_FALSE(isOpen());

    // Without its row only the fixed texts: no level, rewards, pictures or report.
    host->reportedLevels.clear();
    auto bare = open(Value());
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->title->text(), "");
    EXPECT_EQ(bare->m_reward->text(), "LevelUpPopUp.a2");
    EXPECT_FALSE(shown(bare->unlockedItemFirstTile));
    EXPECT_TRUE(host->reportedLevels.empty());
}

// A row's heading shows only over a row that shows something: at level 8 with nothing for
// level 9 the next level's heading is hidden, not left standing over an empty row.
TEST_F(LevelUp, AHeadingShowsOnlyOverARowWithItems)
{
    struct Case {
        const char* name;
        int level;
        std::vector<int> unlockOffsets; // from the level reached: 0 this level, 1 the next
        bool thisLevel, nextLevel;
    };
    // The game model keeps the definitions it was given before: each case plays at its own level.
    const Case cases[] = {
        { "both rows", 8, { 0, 1 }, true, true },
        { "nothing at the next level", 12, { 0, 0, -2 }, true, false },
        { "nothing at this level", 16, { 1 }, false, true },
        { "nothing at all", 20, { -1, 2 }, false, false },
    };
    int did = 950;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameModel::DecorationList list;
        for (int offset : c.unlockOffsets)
            list.push_back(item(std::to_string(did++), "1", std::to_string(c.level + offset), "1"));
        game()->setDecorationDictionary(list);
        auto popup = open(Value::dictionary({ { "levelDef", levelRow(c.level) } }));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(shown(popup->m_purchase), c.thisLevel);
        EXPECT_EQ(shown(popup->unlockedItemFirstTile), c.thisLevel);
        EXPECT_EQ(shown(popup->m_next), c.nextLevel);
        EXPECT_EQ(shown(popup->nextLevelItemOneTile), c.nextLevel);
        popup->closeButtonClicked();
        ASSERT_FALSE(isOpen());
    }
}

// The tutorial and a low-resolution phone get the close button only; closing in the tutorial
// tells it step 15 is done, and nothing outside it.
TEST_F(LevelUp, TheTutorialAndLowResolutionPhonesGetTheCloseButtonOnly)
{
    struct Case {
        const char* name;
        bool tutorial, lowResolution;
        bool posts;
        std::vector<std::string> tutorialPosts;
    };
    const Case cases[] = {
        { "garden", false, false, true, {} },
        { "tutorial", true, false, false, { "15,1" } },
        { "low-resolution phone", false, true, false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_screens->tutorialMode = c.tutorial;
        ProgramSettings::setIsLowResolutionPhone(c.lowResolution);
        tutorialPosts.clear();
        for (bool cross : { false, true }) {
            auto popup = openAtSeven();
            ASSERT_NE(popup, nullptr);
            EXPECT_EQ(shown(popup->viralTellFriendsButton), c.posts);
            EXPECT_EQ(shown(popup->viralPreviewButton), c.posts);
            EXPECT_EQ(shown(popup->closeButton), !c.posts);
            EXPECT_EQ(shown(popup->labelTellFriends), !c.tutorial);
            if (cross)
                popup->shareButtonClicked();
            else
                popup->closeButtonClicked();
            EXPECT_FALSE(isOpen());
        }
        std::vector<std::string> twice = c.tutorialPosts;
        twice.insert(twice.end(), c.tutorialPosts.begin(), c.tutorialPosts.end());
        EXPECT_EQ(tutorialPosts, twice);
    }
}

// Telling friends: the microblog in "zh_cn/" (closed when it took the post, the social popup's
// invitations otherwise, the popup staying), the first network's first board elsewhere when
// logged in, with the garden's picture only when the rules allow it.
TEST_F(LevelUp, TellingFriendsPostsToTheEditionsNetworkOrOpensTheLogin)
{
    struct Case {
        const char* name;
        const char* folder;
        bool microblogLoggedIn, socialLoggedIn, photoAllowed;
        std::size_t microblogPosts, boardPosts;
        int uploads;
        bool closed;
    };
    const Case cases[] = {
        { "microblog posts", "zh_cn/", true, false, true, 1, 0, 0, true },
        { "microblog logged out", "zh_cn/", false, true, true, 0, 0, 0, false },
        { "network posts with the photo", "zh_tw/", false, true, true, 0, 1, 1, true },
        { "network posts without the photo", "zh_tw/", false, true, false, 0, 1, 0, true },
        { "network logged out", "zh_tw/", true, false, true, 0, 0, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramSettings::setLanguageFolder(c.folder);
        MicroblogClient::sharedInstance()->clear();
        MicroblogClient::sharedInstance()->setLoggedIn(c.microblogLoggedIn);
        host->loggedIn = c.socialLoggedIn;
        host->posts.clear();
        host->uploads = 0;
        game()->gameRules->isFBLevelPhotoUploadAllowed = c.photoAllowed;
        opened.clear();
        auto popup = openAtSeven();
        ASSERT_NE(popup, nullptr);
        popup->viralTellFriendsButtonPressed();
        EXPECT_EQ(isOpen(), !c.closed);
        const auto& blog = MicroblogClient::sharedInstance()->posts();
        ASSERT_EQ(blog.size(), c.microblogPosts);
        if (!blog.empty()) {
            EXPECT_EQ(blog[0].text, "我升到了 7 级！第 7 级真好玩 https://t.example/ts");
            EXPECT_EQ(blog[0].pictureURL, "http://cdn.example/img/wallpost.png");
        }
        ASSERT_EQ(host->posts.size(), c.boardPosts);
        if (!host->posts.empty()) {
            EXPECT_EQ(host->posts[0].linkBody, "我升到了 7 级！第 7 级真好玩");
            EXPECT_EQ(host->posts[0].linkURL, "https://store.example/tessaly");
            EXPECT_EQ(host->posts[0].linkTitle, "Tessaly");
            EXPECT_EQ(host->posts[0].imageURL, "http://cdn.example/img/wallpost.png");
            EXPECT_EQ(host->posts[0].board, Value("wall-1"));
        }
        EXPECT_EQ(host->uploads, c.uploads);
        if (c.closed) {
            EXPECT_TRUE(opened.empty());
        } else {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0],
                std::string("SocialPopUp ") + Value::dictionary({ { "index", 4 }, { "closePopup", true } }).describe());
            popup->closeButtonClicked();
        }
    }
}

// The post's text takes the level for every "%level%" and is sent unchanged without one; the
// preview gets the post with the rules' title.
TEST_F(LevelUp, ThePostNamesTheLevelAndThePreviewShowsIt)
{
    ProgramSettings::setLanguageFolder("zh_tw/");
    auto popup = openAtSeven();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getPostInfo().linkBody, "我升到了 7 级！第 7 级真好玩");
    game()->gameRules->linkBodyFBLevelUpViral = "又升级了！";
    EXPECT_EQ(popup->getPostInfo().linkBody, "又升级了！");
    popup->viralPreviewButtonPressed();
    ASSERT_EQ(host->previews.size(), 1u);
    EXPECT_EQ(host->previews[0].linkBody, "又升级了！");
    EXPECT_EQ(host->previewTitles, std::vector<std::string> { "Tessaly" });
    EXPECT_TRUE(isOpen());
    popup->closeButtonClicked();
}

} // namespace
} // namespace tessaly::test
