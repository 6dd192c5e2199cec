#include "QuestPopupFixture.h"

#include "quests/QuestRewardPopUp.h"
#include "server/missions/HOGModel.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/MissionVO.h"
#include "server/vo/StoryVO.h"
#include "services/MicroblogClient.h"
#include "shell/SharedNames.h"
#include "store/FeatureTile.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

#include <functional>

namespace tessaly::test {
namespace {

std::string rewardKey(int key)
{
    return "QuestRewardPopUp.a" + std::to_string(key);
}

class QuestRewardPopUpTests : public QuestPopupFixture {
protected:
    QuestRewardPopUpTests()
    {
        auto rules = std::make_shared<GameRulesVO>();
        rules->linkBodyFBQuestCompleteViral = "I finished %quest%! %quest% was fun.";
        rules->appstoreLinkUrl = "https://store.example/tessaly";
        rules->appstoreShortLinkUrl = "https://t.example/ts";
        rules->linkTitleFacebook = "Tessaly";
        rules->genericFacebookWallpostImageURL = "img/wallpost.png";
        game()->setTheGameRules(rules);
        MicroblogClient::sharedInstance()->clear();
        MicroblogClient::sharedInstance()->setLoggedIn(false);
        QuestRewardPopUp::setEventSink([this](const std::string& context, const std::string& action) {
            events.push_back(context + "/" + action);
        });
    }
    ~QuestRewardPopUpTests() override
    {
        QuestRewardPopUp::setEventSink({});
        MicroblogClient::sharedInstance()->clear();
        MicroblogClient::sharedInstance()->setLoggedIn(false);
    }

    std::shared_ptr<QuestRewardPopUp> open(const std::shared_ptr<QuestObject>& q)
    {
        return std::dynamic_pointer_cast<QuestRewardPopUp>(
            views()->showPopup(QuestRewardPopUp::kClassName, nullptr, QuestRewardPopUp::dataForQuest(q)));
    }
    bool isOpen() const { return ViewManager::sharedInstance()->isPopupVisible(QuestRewardPopUp::kClassName); }

    // A building definition the game knows, and the reward that grants it.
    Value buildingDefinition(const std::string& did, const std::string& kind, bool sendDefinition)
    {
        auto decoration = std::make_shared<DecorationVO>();
        decoration->did = did;
        decoration->kind = kind;
        game()->setDecorationDictionary({ decoration });
        return Value::dictionary(
            { { "decoVO", sendDefinition ? Value::object("DecorationVO", Dictionary {}, decoration) : Value() },
                { "mdVO", Value::dictionary({ { "mdid", 77 }, { "did", did } }) } });
    }

    std::vector<std::string> events;
};

bool shown(const std::shared_ptr<View>& view)
{
    return view && !view->isHidden();
}

// Each reward shows itself as the Parts say: an amount with its name, a building's tile with its
// text, and a type without a name as the plus sign and the value alone.
TEST_F(QuestRewardPopUpTests, EachRewardShowsItsAmountOrItsBuilding)
{
    struct Case {
        const char* name;
        std::string type, value;
        Value definition;
        const char* layout;
        std::string amount; // empty: no amount shown
        std::string share;
        bool wonder, inventoryPicture, tile;
    };
    const Case cases[] = {
        { "silver", "1", "500", Value(), QuestRewardPopUp::kClassName, "+500 " + rewardKey(16), "", false, false,
            false },
        { "wonder", "3", "1301", buildingDefinition("1301", "2", true), QuestRewardPopUp::kWonderLayout, "",
            rewardKey(8), true, false, true },
        { "building by did", "3", "1002", buildingDefinition("1002", "1", false), QuestRewardPopUp::kWonderLayout, "",
            rewardKey(9), false, true, true },
        { "building without definition", "3", "77", Value(), QuestRewardPopUp::kClassName, "+77 " + rewardKey(10), "",
            false, false, false },
        { "unknown type", "9", "v", Value(), QuestRewardPopUp::kClassName, "+v ", "", false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto popup = open(quest("q", { reward("1", c.type, c.value, c.definition) }));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->layoutLoaded(), c.layout);
        EXPECT_EQ(popup->headerText->text(), rewardKey(1));
        EXPECT_EQ(popup->questNameText->text(), "茶館的秘密");
        EXPECT_EQ(shown(popup->questRewardText), !c.amount.empty());
        if (!c.amount.empty()) {
            EXPECT_EQ(popup->questRewardText->text(), c.amount);
        }
        EXPECT_EQ(popup->shareTextLabel->text(), c.share);
        EXPECT_EQ(shown(popup->wonderSymbols), c.wonder);
        EXPECT_EQ(shown(popup->m_inventoryImageView), c.inventoryPicture);
        EXPECT_EQ(shown(popup->tableView), c.tile);
        EXPECT_EQ(popup->featureTile != nullptr, c.tile);
        EXPECT_EQ(popup->m_reward->text(), rewardKey(2));
        EXPECT_EQ(popup->m_you->text(), rewardKey(3));
        EXPECT_EQ(popup->viralTellFriendsButton->currentTitle(), rewardKey(6));
        EXPECT_EQ(popup->viralPreviewButton->currentTitle(), rewardKey(7));
        EXPECT_EQ(popup->closeButton->currentTitle(), rewardKey(5));
        popup->crossButtonClicked();
        EXPECT_FALSE(isOpen());
    }
}

// Every code of an amount shows its kind's name: gold under both its codes, and a code of no kind
// without a name.
TEST_F(QuestRewardPopUpTests, EachAmountShowsTheNameOfItsKind)
{
    const std::pair<const char*, std::string> cases[] = { { "0", rewardKey(15) }, { "8", rewardKey(15) },
        { "1", rewardKey(16) }, { "2", rewardKey(17) }, { "3", rewardKey(10) }, { "4", rewardKey(11) },
        { "6", rewardKey(13) }, { "7", rewardKey(14) }, { "9", "" }, { "", "" } };
    for (const auto& [type, name] : cases) {
        SCOPED_TRACE(type);
        EXPECT_EQ(QuestRewardPopUp::getRewardNameByID(type), name);
        auto popup = open(quest("q", { reward("1", type, "5") }));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->questRewardText->text(), "+5 " + name);
        popup->crossButtonClicked();
    }
}

// A quest that pays a building and amounts lists them all, in either order of its rewards and on
// the iPad and the phone: the building's whole card and, clear of it inside the popup, every
// amount.
TEST_F(QuestRewardPopUpTests, ABuildingAndTheAmountsPaidWithItAreAllListed)
{
    const std::string amounts = "+1000 " + rewardKey(16) + "   +2 " + rewardKey(17);
    for (const auto& [pad, buildingFirst] : { std::pair { true, true }, std::pair { true, false },
             std::pair { false, true }, std::pair { false, false } }) {
        SCOPED_TRACE(std::string(pad ? "pad, " : "phone, ") + (buildingFirst ? "building first" : "amounts first"));
        ProgramSettings::setIsPadDevice(pad);
        auto building = reward(buildingFirst ? "1" : "3", "3", "1002", buildingDefinition("1002", "1", true));
        auto silver = reward(buildingFirst ? "2" : "1", "1", "1000");
        auto gold = reward(buildingFirst ? "3" : "2", "2", "2");
        auto popup = open(quest("q", { building, silver, gold }));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->layoutLoaded(), QuestRewardPopUp::kWonderLayout);
        EXPECT_TRUE(shown(popup->tableView));
        EXPECT_NE(popup->featureTile, nullptr);
        EXPECT_EQ(popup->shareTextLabel->text(), rewardKey(9));
        EXPECT_TRUE(shown(popup->m_inventoryImageView));
        ASSERT_TRUE(shown(popup->questRewardText));
        EXPECT_EQ(popup->questRewardText->text(), amounts);
        View& root = *popup->view();
        const Rect amount = popup->questRewardText->convertRectTo(popup->questRewardText->bounds(), &root);
        const Rect tile = popup->tableView->convertRectTo(popup->tableView->bounds(), &root);
        const Rect share = popup->shareTextLabel->convertRectTo(popup->shareTextLabel->bounds(), &root);
        EXPECT_FALSE(amount.intersects(tile));
        popup->tableView->layoutIfNeeded();
        View* card = popup->tableView->viewWithTag(QuestRewardPopUp::kTileContainerTag);
        ASSERT_NE(card, nullptr);
        const Rect cardShown = card->convertRectTo(card->bounds(), &root);
        EXPECT_TRUE(cardShown.minX() >= tile.minX() - 0.5 && cardShown.maxX() <= tile.maxX() + 0.5
            && cardShown.minY() >= tile.minY() - 0.5 && cardShown.maxY() <= tile.maxY() + 0.5)
            << "the card is cut off: " << cardShown.minY() << ".." << cardShown.maxY() << " in " << tile.minY() << ".."
            << tile.maxY();
        EXPECT_FALSE(amount.intersects(share));
        EXPECT_TRUE(root.bounds().contains(amount.origin) && root.bounds().contains({ amount.maxX(), amount.maxY() }));
        for (const auto& button : { popup->viralTellFriendsButton, popup->viralPreviewButton }) {
            const Rect onScreen = button->convertRectTo(button->bounds(), &root);
            EXPECT_FALSE(onScreen.intersects(amount));
            EXPECT_FALSE(onScreen.intersects(share));
        }
        popup->crossButtonClicked();
    }
}

// On the 480 x 320 phone, which shows the 1152-point screen at 480/1152 of a point per pixel, the
// building's card reads at least 9 pixels high: its title and its caption, each whole on its line.
TEST_F(QuestRewardPopUpTests, OnThePhoneTheBuildingsCardReadsAtNinePixels)
{
    ProgramSettings::setIsPadDevice(false);
    auto bonsai = reward("1", "3", "1002", buildingDefinition("1002", "1", true));
    auto popup = open(quest("q", { bonsai }));
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->featureTile, nullptr);
    popup->tableView->layoutIfNeeded();
    View* card = popup->tableView->viewWithTag(QuestRewardPopUp::kTileContainerTag);
    ASSERT_NE(card, nullptr);
    View& root = *popup->view();
    constexpr double kPixelsPerPoint = 480.0 / 1152.0;
    // The caption is "免费获得" (four of the font's squares wide) in the game's texts.
    for (const auto& [label, glyphs] :
        { std::pair { popup->featureTile->fTileTitle, 2 }, std::pair { popup->featureTile->fTileCostText, 4 } }) {
        ASSERT_NE(label, nullptr);
        EXPECT_FALSE(label->isHidden());
        const double shown = label->convertRectTo(label->bounds(), &root).size.height / label->bounds().height();
        EXPECT_GE(label->font().size() * shown * kPixelsPerPoint, 9.0) << label->accessibilityIdentifier();
        EXPECT_GE(label->bounds().width(), glyphs * label->font().size()) << label->accessibilityIdentifier();
    }
    popup->crossButtonClicked();
}

// The wonder is the player's, in the inventory, before any button is pressed; its row shows the
// card with no price, purchase or clock, and the caption of key 18.
TEST_F(QuestRewardPopUpTests, AWonderIsInTheInventoryBeforeAnyButtonAndItsCardHasNoPrice)
{
    auto popup = open(quest("q", { reward("1", "3", "1301", buildingDefinition("1301", "2", false)) }));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(user()->getInventoryDataWithDid(Value("1301")).size(), 1u);
    EXPECT_TRUE(user()->getMuseumDecorationWithDid("1301").empty());
    popup->tableView->layoutIfNeeded();
    auto tile = popup->featureTile;
    ASSERT_NE(tile, nullptr);
    EXPECT_NE(popup->tableView->viewWithTag(QuestRewardPopUp::kTileContainerTag), nullptr);
    for (const auto& part :
        { std::static_pointer_cast<View>(tile->fTileBuyButton), std::static_pointer_cast<View>(tile->fTileClockText),
            std::static_pointer_cast<View>(tile->fTileGoldIcon) })
        EXPECT_TRUE(part->isHidden());
    EXPECT_FALSE(tile->fTileCostText->isHidden());
    EXPECT_EQ(tile->fTileCostText->text(), rewardKey(18));
}

// A scene reward unlocks its mission at once and queues the new-scene popup behind this one; a
// mission the model does not know is unlocked all the same but queues nothing.
TEST_F(QuestRewardPopUpTests, ASceneRewardUnlocksItsMissionAndQueuesTheNewScenePopupOnlyForAKnownMission)
{
    auto mission = std::make_shared<MissionVO>();
    mission->mid = "1002";
    mission->name = "m_pond";
    auto story = std::make_shared<StoryVO>();
    story->missions = Value::array({ Value::object("MissionVO", Dictionary {}, mission) });
    HOGModel::shared()->set_stories({ story });
    int unlockedNotes = 0;
    auto observer = NotificationCenter::defaultCenter().observe(
        GameModel::kSceneUnlocked, nullptr, [&](const Notification&) { ++unlockedNotes; });
    for (const char* mid : { "1002", "4040" }) {
        SCOPED_TRACE(mid);
        const int before = unlockedNotes;
        opened.clear();
        auto popup = open(quest("q", { reward("1", "1", "100"), reward("2", "5", mid) }));
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(game()->isMissionUnlocked(std::stoi(mid)));
        EXPECT_EQ(unlockedNotes, before + 1);
        // The amount of the first reward stays: a scene leaves the labels as they are.
        EXPECT_EQ(popup->questRewardText->text(), "+100 " + rewardKey(16));
        // Queued behind this one (on the queued layer, under the popup layer), with the mission.
        if (std::string(mid) == "1002") {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0].rfind("NewScenePopUp ", 0), 0u);
            EXPECT_NE(opened[0].find("missions"), std::string::npos) << opened[0];
            EXPECT_NE(views()->queuedPopupLayer()->subviews().size(), 0u);
            ASSERT_EQ(views()->activeQueuedPopupName(), "NewScenePopUp");
            views()->activeQueuedPopup()->close();
        } else {
            EXPECT_TRUE(opened.empty());
        }
        popup->closeButtonClicked();
    }
}

// Post buttons only outside the tutorial and on a device that can post; closing the tutorial's
// quest tells the tutorial, and every close asks for the energy offer first.
TEST_F(QuestRewardPopUpTests, TheTutorialAndLowResolutionPhonesGetTheCloseButtonOnly)
{
    struct Case {
        const char* name;
        bool tutorial, lowResolution;
        const char* quest;
        bool posts;
        std::vector<std::string> tutorialPosts;
    };
    const Case cases[] = {
        { "garden", false, false, QuestRewardPopUp::kTutorialQuest, true, {} },
        { "tutorial", true, false, QuestRewardPopUp::kTutorialQuest, false, { "29,1" } },
        { "tutorial, other quest", true, false, "q", false, {} },
        { "low-resolution phone", false, true, "q", false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        main->tutorial = c.tutorial;
        ProgramSettings::setIsLowResolutionPhone(c.lowResolution);
        tutorialPosts.clear();
        energyOffers = 0;
        auto popup = open(quest(c.quest, { reward("1", "1", "5") }));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(shown(popup->viralTellFriendsButton), c.posts);
        EXPECT_EQ(shown(popup->viralPreviewButton), c.posts);
        EXPECT_EQ(shown(popup->closeButton), !c.posts);
        popup->closeButtonClicked();
        EXPECT_EQ(tutorialPosts, c.tutorialPosts);
        EXPECT_EQ(energyOffers, 1);
        EXPECT_FALSE(isOpen());
    }
}

// Telling friends: the microblog in "zh_cn/" (closed when it took the post, the social popup's
// invitations otherwise), the first network's first board elsewhere when logged in.
TEST_F(QuestRewardPopUpTests, TellingFriendsPostsToTheEditionsNetworkOrOpensTheLogin)
{
    struct Case {
        const char* name;
        const char* folder;
        bool microblogLoggedIn, socialLoggedIn;
        std::size_t microblogPosts, boardPosts;
        bool socialPopup;
    };
    const Case cases[] = {
        { "microblog posts", "zh_cn/", true, false, 1, 0, false },
        { "microblog logged out", "zh_cn/", false, true, 0, 0, true },
        { "network posts", "zh_tw/", false, true, 0, 1, false },
        { "network logged out", "zh_tw/", true, false, 0, 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramSettings::setLanguageFolder(c.folder);
        MicroblogClient::sharedInstance()->clear();
        MicroblogClient::sharedInstance()->setLoggedIn(c.microblogLoggedIn);
        host->loggedIn = c.socialLoggedIn;
        host->posts.clear();
        opened.clear();
        events.clear();
        energyOffers = 0;
        auto popup = open(quest("q", { reward("1", "1", "5") }));
        ASSERT_NE(popup, nullptr);
        popup->viralTellFriendsButtonPressed();
        EXPECT_FALSE(isOpen());
        EXPECT_EQ(energyOffers, 1);
        const auto& blog = MicroblogClient::sharedInstance()->posts();
        ASSERT_EQ(blog.size(), c.microblogPosts);
        if (!blog.empty()) {
            EXPECT_EQ(blog[0].text, "I finished 茶館的秘密! 茶館的秘密 was fun. https://t.example/ts");
            EXPECT_EQ(blog[0].pictureURL, "http://cdn.example/img/wallpost.png");
        }
        ASSERT_EQ(host->posts.size(), c.boardPosts);
        if (!host->posts.empty()) {
            EXPECT_EQ(host->posts[0].linkBody, "I finished 茶館的秘密! 茶館的秘密 was fun.");
            EXPECT_EQ(host->posts[0].linkURL, "https://store.example/tessaly");
            EXPECT_EQ(host->posts[0].linkTitle, "Tessaly");
            EXPECT_EQ(host->posts[0].board, Value("wall-1"));
            EXPECT_EQ(events, (std::vector<std::string> { "QuestReward/viral_message" }));
        }
        EXPECT_EQ(!opened.empty() && opened.back().find(names::kSocialPopUp) == 0, c.socialPopup);
        if (c.socialPopup) {
            EXPECT_EQ(opened.back(),
                std::string(names::kSocialPopUp) + " "
                    + Value::dictionary({ { "index", 4 }, { "closePopup", true } }).describe());
        }
    }
}

// The preview shows the post as it would go and leaves the popup open.
TEST_F(QuestRewardPopUpTests, ThePreviewKeepsThePopupOpen)
{
    auto popup = open(quest("q", { reward("1", "1", "5") }));
    ASSERT_NE(popup, nullptr);
    popup->viralPreviewButtonPressed();
    ASSERT_EQ(host->previews.size(), 1u);
    EXPECT_EQ(host->previewTitles[0], "Tessaly");
    EXPECT_EQ(host->previews[0].body, "");
    EXPECT_EQ(host->previews[0].imageURL, "http://cdn.example/img/wallpost.png");
    EXPECT_TRUE(isOpen());
}

// The popup holds its quest: the manager may let it go while the popup is open.
TEST_F(QuestRewardPopUpTests, ThePopupOwnsItsQuestWhileOpen)
{
    auto q = quest("q", { reward("1", "1", "5") });
    std::weak_ptr<QuestObject> weak = q;
    auto popup = open(q);
    q.reset();
    ASSERT_FALSE(weak.expired());
    EXPECT_EQ(popup->qObj->questName, "q");
    std::weak_ptr<QuestRewardPopUp> weakPopup = popup;
    popup->closeButtonClicked();
    popup.reset();
    loop().runOnce(0.001);
    EXPECT_TRUE(weakPopup.expired());
    EXPECT_TRUE(weak.expired());
}

} // namespace
} // namespace tessaly::test
