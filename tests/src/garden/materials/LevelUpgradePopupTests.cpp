/*
 * Drives the congratulation shown when a building reaches a new stage, and the help popover of the
 * upgrade popup, checking texts, pictures, button states and calls to the outside. The fixture
 * puts a recording host among the garden's parts and a recording stream behind the text store. A
 * test sets language, login or device first, opens the popup by class name, presses a button
 * method and compares the host's log with expected strings. Host, stream, building and device
 * settings outlive a single opening, so the looping tests set them anew in each round.
 */
#include "MaterialRequestFixture.h"

#include "AssetManager/RecordingResourceStream.h"
#include "app/GameViewController.h"
#include "garden/hud/ILevelUpgradeHost.h"
#include "garden/hud/LevelUpgradePopup.h"
#include "garden/hud/UpgradeBuildingTooltipController.h"
#include "server/modelInterface/ModelServices.h"
#include "server/texts/UITextManager.h"
#include "shell/popups/CustomPopoverController.h"
#include "support/ReachableControls.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly::test {
namespace {

// The congratulation's ways out, recorded.
class RecordingLevelHost final : public ILevelUpgradeHost {
public:
    std::string languageFolder() const override { return language; }
    std::string decideWhichUrl(const std::string& key) const override { return "http://cdn/" + key; }
    bool isMicroblogLoggedIn() const override { return microblog; }
    void microblogPost(const std::string& text, const std::string& imageUrl) override
    {
        // Outgoing calls become one string each in a shared log, so a single vector comparison
        // checks their number, order and arguments together.
        log.push_back("microblog " + text + " | " + imageUrl);
    }
    bool isSocialLoggedIn() override { return social; }
    std::vector<Value> findBoards() override
    {
        // The call takes no arguments: the entry is a fixed text that only marks when the boards
        // were asked for, which has to come before the post.
        log.push_back("boards 1 1");
        return boards;
    }
    void postToBoard(const Post& post) override
    {
        log.push_back("post " + post.linkBody + " | " + post.board.describe());
    }
    void showSocialPopup(const Value& data) override { log.push_back("social " + data.describe()); }
    void showPostPreview(const Post& post, const std::string& linkTitle) override
    {
        // The brackets keep an empty body visible, as in "preview [] ...".
        log.push_back("preview [" + post.body + "] " + linkTitle + " " + post.linkURL + " " + post.imageURL + " "
            + post.linkBody);
    }

    // Separate from the language folder in ProgramSettings: this one decides where the popup
    // posts, the other names the text files that loadTexts delivers. A test may change one without
    // the other.
    std::string language = "zh_tw/";
    bool microblog = false, social = false;
    std::vector<Value> boards;
    std::vector<std::string> log;
};

class LevelUpgrade : public MaterialRequestFixture {
protected:
    // The host and the stream are declared at the end of the class, but member initialisers run
    // before this body, so both exist when they are handed over here.
    LevelUpgrade()
    {
        m_views->registerPopupClass(
            LevelUpgradePopup::kClassName, [] { return std::make_shared<LevelUpgradePopup>(); });
        m_garden->parts().levelUpgradeHost = host;
        m_serverSession->objects().modelServices = ModelServices { m_stream, nullptr, nullptr };
        m_serverSession->objects().texts = std::make_shared<UITextManager>();
    }
    // This body runs before the members and the base fixture are destroyed, so the popup closes
    // while its host, texts and services are all still there.
    ~LevelUpgrade() override
    {
        m_views->closePopup(LevelUpgradePopup::kClassName);
        m_serverSession->objects().texts.reset();
        m_serverSession->objects().modelServices.reset();
    }

    // The text store with the congratulation's texts (the picture's text only when asked for).
    void loadTexts(bool viralImage)
    {
        // The placeholders are what the tests check: at stage 2 the message becomes 凉亭到了第2级 and
        // the preview message 我的凉亭升到2级. Each text has its own placeholder names, so renaming one
        // here breaks the expected strings.
        std::string ui = "<levelupgradepopup><title>恭喜</title><message>%Item Name%到了第%Level Name%级</message>"
                         "<statictext>告诉朋友</statictext><viralbuttonlabel>分享</viralbuttonlabel>"
                         "<previewMessage>我的%building_name%升到%level%级</previewMessage>";
        // Left out, the post falls back to newsfeeds/generic_viralpost.png, which the post test
        // relies on.
        if (viralImage)
            ui += "<viralImageURL>newsfeeds/level%levelNumber%.png</viralImageURL>";
        ui += "</levelupgradepopup>";
        auto store = UITextManager::existing();
        store->initialize();
        // Every file the store names gets a reply, an empty root for all but the UI file, so no
        // request of the store is left open.
        for (const std::string& file : UITextManager::fileNames()) {
            const std::string body = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>")
                + (file == "text_manager_ui.xml" ? ui : "") + "</root>\n";
            // The key holds the current language folder, so a test that switches the folder does
            // it before calling loadTexts.
            m_stream->deliver(UITextManager::resourceKey(ProgramSettings::languageFolder(), file),
                std::vector<std::uint8_t>(body.begin(), body.end()));
        }
        // The loaded store writes its own rule texts: ours come after.
        auto rules = game()->gameRules;
        rules->appstoreLinkUrl = "https://store.example/app";
        rules->appstoreShortLinkUrl = "https://s.example/g";
        rules->linkTitleFacebook = "来玩花园";
    }
    // Opens the congratulation for the fixture's building at the given stage. The stage is written
    // into the shared building record and stays there after the popup closes. Returns null when no
    // such popup is open afterwards, so callers that go on to use it assert first or fail on the
    // dereference.
    std::shared_ptr<LevelUpgradePopup> openLevel(int stage)
    {
        building->cur_stage = stage;
        m_views->showPopup(LevelUpgradePopup::kClassName, nullptr,
            Value::dictionary({
                { "upgradedDecoration",
                    Value::object("DecorationVO", Dictionary {}, game()->getDecorationWithDid(1201)) },
                { "upgradedMuseumDecoration", Value::object(MuseumDecorationVO::kClassName, Dictionary {}, building) },
            }));
        return std::dynamic_pointer_cast<LevelUpgradePopup>(m_views->getPopupIfOpen(LevelUpgradePopup::kClassName));
    }
    bool levelOpen() const { return m_views->getPopupIfOpen(LevelUpgradePopup::kClassName) != nullptr; }

    std::shared_ptr<RecordingLevelHost> host = std::make_shared<RecordingLevelHost>();
    std::shared_ptr<RecordingResourceStream> m_stream = std::make_shared<RecordingResourceStream>();
};

TEST_F(LevelUpgrade, TheCongratulationNamesTheBuildingAndShowsItsStage)
{
    loadTexts(true);
    // Stages 2 and 3 show the pavilion's own picture and stage 4 the upgraded one, so the table
    // covers both sides of the change. The small screen swaps the two post buttons for a close
    // button.
    const struct {
        int stage;
        bool smallScreen;
        const char* thumb;
    } cases[] = {
        { 2, false, "Buildings/bld_pavilion/thumb.png" },
        { 4, false, "Buildings/bld_pavilion_upgraded/thumb.png" },
        { 3, true, "Buildings/bld_pavilion/thumb.png" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        ProgramSettings::setIsLowResolutionPhone(c.smallScreen);
        // Emptied before opening, so the comparison below proves that one opening streams exactly
        // one picture.
        streamed.clear();
        auto popup = openLevel(c.stage);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->m_congratulationsLabel->text(), "恭喜");
        EXPECT_EQ(popup->m_upgradeInfoLabel->text(), "凉亭到了第" + std::to_string(c.stage) + "级");
        EXPECT_EQ(popup->m_staticTextLabel->text(), "告诉朋友");
        EXPECT_EQ(streamed, (std::vector<std::string> { c.thumb }));
        EXPECT_EQ(popup->m_closeButton->isHidden(), !c.smallScreen);
        EXPECT_EQ(popup->m_tellYourFriendsButton->isHidden(), c.smallScreen);
        EXPECT_EQ(popup->m_previewPostButton->isHidden(), c.smallScreen);
        // The expected title is this key itself, not the viralbuttonlabel text that loadTexts
        // delivers.
        EXPECT_EQ(popup->m_tellYourFriendsButton->titleForState(ControlStateNormal), "LevelUpgradePopUp.a2");
        // Closing through the popup's own button tests that way out and also clears the stage for
        // the next round.
        popup->closeButtonClicked();
        EXPECT_FALSE(levelOpen());
    }
}

TEST_F(LevelUpgrade, ThePostCarriesTheStoreLinksAndTheStagePicture)
{
    // Only zh_cn adds a space and the short link to the text; the long link goes into linkURL in
    // every case. Stage 3 turns level%levelNumber%.png into level3.png.
    const struct {
        const char* language;
        bool viralImage;
        const char* linkBody;
        const char* image;
    } cases[] = {
        { "zh_tw/", true, "我的凉亭升到3级", "http://cdn/newsfeeds/level3.png" },
        { "zh_cn/", true, "我的凉亭升到3级 https://s.example/g", "http://cdn/newsfeeds/level3.png" },
        { "zh_tw/", false, "我的凉亭升到3级", "http://cdn/newsfeeds/generic_viralpost.png" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.viralImage ? " picture" : " no picture"));
        // A fresh store per round: the last case needs the picture's text to be absent, and the
        // store of the earlier rounds has it.
        m_serverSession->objects().texts = std::make_shared<UITextManager>();
        ProgramSettings::setLanguageFolder(c.language);
        host->language = c.language;
        loadTexts(c.viralImage);
        auto popup = openLevel(3);
        auto post = popup->getPostInfo();
        EXPECT_EQ(post.linkBody, c.linkBody);
        EXPECT_EQ(post.linkURL, "https://store.example/app");
        EXPECT_EQ(post.linkTitle, "来玩花园");
        EXPECT_EQ(post.imageURL, c.image);
        EXPECT_TRUE(post.body.empty());
    }
    // The loop's last case is still in force, zh_tw without a picture text, which is why the
    // preview below has the generic picture and no short link.
    host->log.clear();
    openLevel(3)->previewMessageButtonClicked();
    EXPECT_EQ(host->log,
        (std::vector<std::string> { "preview [] 来玩花园 https://store.example/app "
                                    "http://cdn/newsfeeds/generic_viralpost.png 我的凉亭升到3级" }));
    EXPECT_TRUE(levelOpen());
}

TEST_F(LevelUpgrade, TellingFriendsPostsWhereTheEditionPostsOrAsksForALogin)
{
    loadTexts(true);
    // Both logged-out cases expect this one entry, whatever the language, and the popup stays open
    // behind it.
    const std::string socialPopup
        = "social " + Value::dictionary({ { "index", 4 }, { "closePopup", true } }).describe();
    const struct {
        const char* language;
        bool loggedIn;
        std::vector<std::string> log;
        bool closed;
    } cases[] = {
        { "zh_tw/", true,
            { "boards 1 1", "post 我的凉亭升到2级 | " + Value::dictionary({ { "id", "b1" } }).describe() }, true },
        { "zh_tw/", false, { socialPopup }, false },
        { "zh_cn/", true, { "microblog 我的凉亭升到2级 https://s.example/g | http://cdn/newsfeeds/level2.png" }, true },
        { "zh_cn/", false, { socialPopup }, false },
    };
    // Two boards, so that b1 in the log shows the first one was chosen.
    host->boards = { Value::dictionary({ { "id", "b1" } }), Value::dictionary({ { "id", "b2" } }) };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.loggedIn ? " logged in" : " logged out"));
        host->language = c.language;
        // Both logins change together, so it is the language alone that sends zh_tw to a board and
        // zh_cn to the microblog.
        host->social = host->microblog = c.loggedIn;
        host->log.clear();
        auto popup = openLevel(2);
        popup->tellYourFriendsButtonClicked();
        EXPECT_EQ(host->log, c.log);
        EXPECT_EQ(levelOpen(), !c.closed);
        // The logged-out rounds leave the popup open; without this the next round would begin with
        // the old one still up.
        m_views->closePopup(LevelUpgradePopup::kClassName);
    }
}

TEST_F(LevelUpgrade, TheHelpPopoverSitsByTheDeviceWithTheUpgradePopupsText)
{
    for (bool pad : { true, false }) {
        SCOPED_TRACE(pad ? "iPad" : "phone");
        ProgramSettings::setIsPadDevice(pad);
        UpgradeBuildingTooltipController help;
        ASSERT_TRUE(help.init());
        EXPECT_EQ(help.view()->frame().origin, pad ? (Point { 490, 200 }) : (Point { 480, 78 }));
        EXPECT_EQ(help.label->text(), "UpgradeBuildingTooltipController.a1");
        // A phone shows it in the scene at 0.417 of its size: its text stays at 10 of the phone's
        // points at least, and it stays inside the 1152-point scene.
        const double shown = pad ? 1 : GameViewController::kPhoneSceneScale;
        // On a phone this asks for a font of about 24 scene points, since 24 x 0.417 is just over
        // 10.
        EXPECT_GE(help.label->font().size() * shown, pad ? 16 : 10);
        EXPECT_LE(help.view()->frame().maxX(), pad ? 1024 : 1152);
    }
    // The second half reaches the same controller through the upgrade popup's button, and the
    // label then carries the upgrade popup's own key instead of the controller's.
    ProgramSettings::setIsPadDevice(true);
    setRows({ row("2", "4", "1602", true, "3") });
    auto upgrade = open();
    ASSERT_NE(upgrade, nullptr);
    upgrade->tooltipButtonPressed();
    auto presenter = m_views->popoverController();
    ASSERT_NE(presenter, nullptr);
    ASSERT_TRUE(presenter->isPopoverVisible());
    auto shown = std::dynamic_pointer_cast<UpgradeBuildingTooltipController>(presenter->contentViewController());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->label->text(), "UpgradeBuildingPopup.tooltip"); // the store lacks it
}

// On a phone the congratulation stands in the 1152 x 768 point scene as it is, which the phone
// shows at 0.417 of its size: it is laid out larger there, every text at least 10 of the phone's
// points, its buttons inside the screen and under the finger on both phones.
TEST_F(LevelUpgrade, OnAPhoneItIsReadableAndEveryButtonIsReachable)
{
    ProgramSettings::setIsPadDevice(false);
    const Rect scene { 0, 0, 1152, 768 };
    // Root and popup layer take the scene's size before the popup opens, so its layout and the
    // reach check work in the same 1152 x 768 space.
    m_root->setFrame(scene);
    m_views->popupLayer()->setFrame(scene);
    for (bool lowResolution : { false, true }) {
        SCOPED_TRACE(lowResolution ? "phone" : "retina phone");
        ProgramSettings::setIsLowResolutionPhone(lowResolution);
        // No texts are loaded in this test: it measures font sizes and button places, not wording.
        auto popup = openLevel(2);
        ASSERT_NE(popup, nullptr);
        for (const auto& label : { popup->m_congratulationsLabel, popup->m_upgradeInfoLabel, popup->m_staticTextLabel })
            EXPECT_GE(label->font().size() * GameViewController::kPhoneSceneScale, 10)
                << label->accessibilityIdentifier();
        // The close button alone on the phone of screen scale 1; the two post buttons on the other.
        expectControlsReachable(*popup->view(), *m_root, lowResolution ? 2 : 3);
        m_views->closePopup(LevelUpgradePopup::kClassName);
    }
}

} // namespace
} // namespace tessaly::test
