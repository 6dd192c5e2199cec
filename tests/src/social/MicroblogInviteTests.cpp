#include "InvitePagesFixture.h"

#include "foundation/ApplicationHome.h"
#include "foundation/HttpCookieStorage.h"
#include "foundation/UserDefaults.h"
#include "server/Backend/ProcessExit.h"
#include "server/Logger/TraceMasking.h"
#include "server/player/UserModel.h"
#include "server/vo/GameRulesVO.h"
#include "services/MicroblogClient.h"
#include "shell/ViewManager.h"
#include "social/FirstFacebookLoginPopUp.h"
#include "social/SinaInviteController.h"
#include "social/SocialPostPreviewPopup.h"
#include "support/LoopbackServer.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tessaly {
namespace {

namespace fs = std::filesystem;
using test::InvitePagesFixture;
using test::LoopbackServer;

// A popup that keeps the data it was opened with.
class KeptPreview : public BasePanel {
public:
    explicit KeptPreview(std::vector<Value>& kept)
        : m_kept(kept)
    {
    }
    bool initWithDict(const Value& data) override
    {
        m_kept.push_back(data);
        return true;
    }

private:
    std::vector<Value>& m_kept;
};

// Hears the bind answer of the first Facebook login.
class ActionDelegateProbe : public ActionManagerDelegate { };

// The facade's friends answer with these people, each under its own network.
Notification friendsNotification(const std::vector<std::shared_ptr<KIVUser>>& people)
{
    std::vector<Value> objects, keys;
    for (const auto& user : people) {
        objects.push_back(KIVResult::toValue(KIVResult::resultWithProvider(
            user->associatedProvider, "7", Value::array({ KIVUser::toValue(user) }), Value(KIVResult::kUsersKey))));
        keys.push_back(Value(user->associatedProvider));
    }
    auto collected = std::make_shared<KIVResult>(objects, keys);
    collected->operationKey = "7";
    return { KIV::kGetFriendsComplete, nullptr, KIVResult::toValue(collected) };
}

// The microblog page, the post preview and the first Facebook login over their real layouts, with
// the shared microblog client (logged in or out by hand, or at a loopback stand-in) and the bundle's
// pictures.
class MicroblogInviteTests : public InvitePagesFixture {
protected:
    MicroblogInviteTests()
    {
        ResourcePaths::addFolder(TESSALY_BUNDLE_PICTURES_DIR);
        client->setServiceResolver({});
        client->setLoggedIn(false);
        HttpCookieStorage::sharedStorage().removeAll();
        game->gameRules->appstoreShortLinkUrl = "https://tessaly.example/s";
        UserModel::shared()->setPlayID("AB12CD");
    }
    ~MicroblogInviteTests() override
    {
        for (const auto& alert : AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        client->logOut();
        client->clear();
        client->setDelegate({});
        client->setServiceResolver({});
        HttpCookieStorage::sharedStorage().removeAll();
    }
    void keepPreviews()
    {
        ViewManager::sharedInstance()->registerPopupClass(
            SocialPostPreviewPopup::kClassName, [this] { return std::make_shared<KeptPreview>(previews); });
    }
    void realPreviews()
    {
        ViewManager::sharedInstance()->registerPopupClass(
            SocialPostPreviewPopup::kClassName, [] { return std::make_shared<SocialPostPreviewPopup>(); });
    }
    std::shared_ptr<SocialPostPreviewPopup> openPreview(const Value& data)
    {
        realPreviews();
        auto views = ViewManager::sharedInstance();
        return std::dynamic_pointer_cast<SocialPostPreviewPopup>(
            views->showPopup(SocialPostPreviewPopup::kClassName, views->popupLayer().get(), data));
    }
    bool previewOpen() const
    {
        return ViewManager::sharedInstance()->getPopupIfOpen(SocialPostPreviewPopup::kClassName) != nullptr;
    }
    static std::vector<std::pair<int, std::string>> alerts()
    {
        std::vector<std::pair<int, std::string>> shown;
        for (const auto& alert : AlertView::visibleAlerts())
            shown.emplace_back(alert->tag(), alert->message() + "/" + alert->buttonTitleAtIndex(0));
        return shown;
    }
    // Which of login, logout and invite the page shows.
    static std::string buttons(const SinaInviteController& page)
    {
        std::string shown;
        if (!page.sinaLogin->isHidden())
            shown += "login ";
        if (!page.sinaLogout->isHidden())
            shown += "logout ";
        if (!page.sinaInvite->isHidden())
            shown += "invite";
        return shown;
    }

    std::shared_ptr<MicroblogClient> client = MicroblogClient::sharedInstance();
    std::vector<Value> previews;
};

// Logged out or with a login whose time has passed, the page offers the login; logged in, invite
// and logout. The texts are the panel's.
TEST_F(MicroblogInviteTests, ThePageOffersTheButtonsOfTheLogin)
{
    struct Case {
        const char* name;
        bool loggedIn, expired;
        const char* shown;
    };
    const Case cases[] = {
        { "logged out", false, false, "login " },
        { "logged in", true, false, "logout invite" },
        { "logged in but expired", true, true, "login " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client->setLoggedIn(c.loggedIn, c.expired);
        auto page = SinaInviteController::create(ViewManager::sharedInstance());
        ASSERT_TRUE(page);
        EXPECT_EQ(buttons(*page), c.shown);
        EXPECT_EQ(client->delegate(), page);
        EXPECT_EQ(page->sinaLogin->currentTitle(), "SinaInvite.a8");
        EXPECT_EQ(page->sinaLogout->currentTitle(), "SinaInvite.a9");
        EXPECT_EQ(page->sinaInvite->currentTitle(), "SinaInvite.a10");
        EXPECT_EQ(page->descLabel->text(), "SinaInvite.a11");
    }
}

// The invitation: texts "2", the short address, "3" and the play ID joined by blanks and ending in
// the full-width full stop, the bundle's picture, and the preview with the invite button.
TEST_F(MicroblogInviteTests, TheInvitationCarriesTheAddressAndPlayIdIntoThePreview)
{
    keepPreviews();
    client->setLoggedIn(true);
    auto page = SinaInviteController::create(ViewManager::sharedInstance());
    page->sinaInvitePressed();
    ASSERT_EQ(previews.size(), 1u);
    const Value& data = previews[0];
    EXPECT_EQ(data["linkBody"].asString(), "SinaInvite.a2 https://tessaly.example/s SinaInvite.a3 AB12CD\u3002");
    EXPECT_EQ(data["linkTitle"].asString(), "SinaInvite.a1");
    EXPECT_TRUE(data.find("invitePreview"));
    auto picture = ImageRecord::from(data["image"]);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size().width, 200);
    EXPECT_FALSE(data.find("imageURL"));
}

// The client's answers: a login shows alert 100 and the logged-in buttons, a logout alert 101, a
// failed login the failure alert (tag 0, no delegate); the login sheet covers the invite tab's
// container (two levels above the page) until the answer.
TEST_F(MicroblogInviteTests, LoginLogoutAndFailureAnswerWithTheirAlerts)
{
    LoopbackServer server;
    server.setReply("/mb/login",
        LoopbackServer::Reply::text(R"({"access_token": "t", "expires_in": 100})")
            .withHeader("Content-Type", "application/json"));
    auto page = SinaInviteController::create(ViewManager::sharedInstance());
    auto container = std::make_shared<View>(Rect { 0, 0, 900, 420 });
    auto strip = std::make_shared<View>(Rect { 0, 0, 900, 420 });
    container->addSubview(strip);
    strip->addSubview(page->view);

    page->sinaLoginPressed(); // no service: the login fails
    EXPECT_EQ(alerts(), (std::vector<std::pair<int, std::string>> { { 0, "SinaInvite.a6/SinaInvite.a7" } }));
    EXPECT_EQ(buttons(*page), "login ");
    AlertView::visibleAlerts()[0]->dismissWithClickedButtonIndex(0, false);

    client->setServiceResolver([&] { return server.url("/mb"); });
    page->sinaLoginPressed();
    ASSERT_TRUE(client->loginSheet());
    EXPECT_EQ(client->loginSheet()->superview(), container.get());
    ASSERT_TRUE(tickUntil([&] { return !alerts().empty(); }, 10));
    EXPECT_FALSE(client->loginSheet());
    EXPECT_EQ(container->subviews().size(), 1u);
    EXPECT_EQ(alerts(), (std::vector<std::pair<int, std::string>> { { 100, "SinaInvite.a4/SinaInvite.a7" } }));
    EXPECT_EQ(buttons(*page), "logout invite");
    AlertView::visibleAlerts()[0]->dismissWithClickedButtonIndex(0, false);

    page->sinaLogoutPressed();
    EXPECT_EQ(alerts(), (std::vector<std::pair<int, std::string>> { { 101, "SinaInvite.a5/SinaInvite.a7" } }));
    EXPECT_EQ(buttons(*page), "login ");
}

// Logging out forgets only the session cookies of the service's own host.
TEST_F(MicroblogInviteTests, LogoutDeletesOnlySessionCookiesOfTheServiceDomain)
{
    client->setServiceResolver([] { return std::string("http://127.0.0.1:8123/mb"); });
    auto& jar = HttpCookieStorage::sharedStorage();
    const double now = 1000;
    auto cookie = [&](const char* name, const char* domain, std::optional<double> expires) {
        HttpCookie c;
        c.name = name;
        c.value = "v";
        c.domain = domain;
        c.expiresAt = expires;
        jar.setCookie(c, now);
    };
    cookie("session", "127.0.0.1", std::nullopt);
    cookie("lasting", "127.0.0.1", 4e9);
    cookie("other_session", "127.0.0.2", std::nullopt);
    cookie("sub_session", "www.127.0.0.1", std::nullopt);
    auto page = SinaInviteController::create(ViewManager::sharedInstance());
    client->logOut();
    std::vector<std::string> left;
    for (const auto& c : jar.cookies())
        left.push_back(c.name);
    EXPECT_EQ(left, (std::vector<std::string> { "lasting", "other_session", "sub_session" }));
}

// The image-cache button exists in developer builds only, and only there empties the folder.
TEST_F(MicroblogInviteTests, TheImageCacheButtonIsADeveloperTool)
{
    const fs::path folder = ApplicationHome::current()->cachesFolder() / "ImageCacheFolder";
    for (bool developer : { false, true }) {
        SCOPED_TRACE(developer);
        fs::create_directories(folder);
        std::ofstream(folder / "a.png") << "x";
        auto page = SinaInviteController::create(ViewManager::sharedInstance(), developer);
        EXPECT_EQ(page->updateXmlButton->isHidden(), !developer);
        page->update_xml();
        EXPECT_EQ(fs::exists(folder), !developer);
    }
}

// The preview's picture: "image" wins without reading any address; an address is read without
// holding the preview up and shows its picture when it comes; a failed one leaves none. The link's
// address is always hidden; an invitation hides OK and shows invite.
TEST_F(MicroblogInviteTests, ThePreviewTakesItsPictureWithoutWaiting)
{
    LoopbackServer server;
    auto png = Image::draw({ 8, 8 }, 1, [](GraphicsContext&) {})->pngData();
    ASSERT_TRUE(png);
    server.setReply("/pic.png", LoopbackServer::Reply::text(std::string(png->begin(), png->end())).held());
    server.setReply("/missing.png", LoopbackServer::Reply::text("no", 404));
    auto given = Image::draw({ 20, 10 }, 1, [](GraphicsContext&) {});

    auto both = openPreview(Value::dictionary({ { "image", ImageRecord::toValue(given) },
        { "imageURL", server.url("/pic.png") }, { "linkURL", "https://tessaly.example" }, { "linkBody", "b" } }));
    ASSERT_TRUE(both);
    EXPECT_EQ(both->thumbnailImage->image(), given);
    EXPECT_FALSE(both->isWaitingForPicture());
    EXPECT_TRUE(both->linkURL->isHidden());
    EXPECT_EQ(both->linkURL->text(), "https://tessaly.example");
    EXPECT_TRUE(both->labelGarden->isHidden());
    EXPECT_FALSE(both->okButton->isHidden());
    EXPECT_TRUE(both->inviteButton->isHidden());
    both->okButtonClicked();
    EXPECT_EQ(server.requestCount(), 0u);

    auto fetched = openPreview(Value::dictionary(
        { { "imageURL", server.url("/pic.png") }, { "gardenLabel", true }, { "invitePreview", true } }));
    EXPECT_TRUE(fetched->isWaitingForPicture());
    EXPECT_FALSE(fetched->thumbnailImage->image());
    EXPECT_FALSE(fetched->labelGarden->isHidden());
    EXPECT_TRUE(fetched->okButton->isHidden());
    EXPECT_FALSE(fetched->inviteButton->isHidden());
    EXPECT_EQ(fetched->inviteButton->currentTitle(), "SocialPostPreviewPopup.a3");
    ASSERT_TRUE(tickUntil([&] { return server.requestCount() >= 1; }, 10));
    server.release();
    ASSERT_TRUE(tickUntil([&] { return !fetched->isWaitingForPicture(); }, 10));
    ASSERT_TRUE(fetched->thumbnailImage->image());
    EXPECT_EQ(fetched->thumbnailImage->image()->pixelWidth(), 8);
    fetched->closeButtonClicked();

    auto failed = openPreview(Value::dictionary({ { "imageURL", server.url("/missing.png") } }));
    ASSERT_TRUE(tickUntil([&] { return !failed->isWaitingForPicture(); }, 10));
    EXPECT_FALSE(failed->thumbnailImage->image());
    EXPECT_TRUE(previewOpen());
}

// Invite posts exactly the link's text with the preview's picture and closes; logged out or with
// a login whose time has passed nothing is posted, and the preview closes all the same.
TEST_F(MicroblogInviteTests, InvitePostsTheLinkBodyWithThePictureAndCloses)
{
    struct Case {
        const char* name;
        bool loggedIn, expired;
        std::size_t posts;
    };
    const Case cases[]
        = { { "logged in", true, false, 1 }, { "logged out", false, false, 0 }, { "expired", true, true, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client->clear();
        client->setLoggedIn(c.loggedIn, c.expired);
        keepPreviews();
        SinaInviteController::create(ViewManager::sharedInstance())->sinaInvitePressed();
        auto preview = openPreview(previews.back());
        ASSERT_TRUE(preview);
        preview->inviteButtonClicked();
        EXPECT_FALSE(previewOpen());
        ASSERT_EQ(client->posts().size(), c.posts);
        if (c.posts) {
            EXPECT_EQ(client->posts()[0].text, "SinaInvite.a2 https://tessaly.example/s SinaInvite.a3 AB12CD\u3002");
            EXPECT_GT(client->posts()[0].pictureBytes, 100u);
        }
    }
}

// The first Facebook login: continue logs "load"; variant 1 binds through the popup's delegate and
// neither stores the account nor ends; 2 and 3 store it and end with status 0 through the hook;
// declining logs out of Facebook, drops the Facebook people and logs "skip".
TEST_F(MicroblogInviteTests, TheFirstFacebookLoginContinuesOrDeclines)
{
    std::vector<int> exits;
    auto previousExit = ProcessExit::setHook([&](int status) { exits.push_back(status); });
    ActionManager::sharedInstance()->registerAction("ChangeNetworkAction",
        [this] { return std::make_shared<test::RecordedAction>(started, "ChangeNetworkAction"); });
    auto& facebook = *fakes[KIV::kFacebook];
    facebook.current = person(1, "f123456", "小兰");
    facebook.script("logoutUsingOperationKey", Answer::nextPass());
    auto delegate = std::make_shared<ActionDelegateProbe>();
    auto open = [&](int type) {
        auto popup = std::make_shared<FirstFacebookLoginPopUp>();
        EXPECT_TRUE(
            popup->initWithDict(Value::dictionary({ { "type", type }, { "user", KIVUser::toValue(facebook.current) },
                { "Delegate", ActionDelegateRecord::toValue(delegate) } })));
        return popup;
    };
    auto defaults = UserDefaults::standardUserDefaults();

    tracked.clear();
    open(FirstFacebookLoginPopUp::kBindType)->continueButtonClicked();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].name + " " + std::to_string(started[0].id), "ChangeNetworkAction 10022");
    EXPECT_EQ(started[0].parameters.describe(),
        Value::dictionary({ { "SET_NETWORK_ID", "f123456" }, { "SET_NETWORK_TYPE", "fbm" } }).describe());
    EXPECT_EQ(started[0].action->delegate().lock(), delegate);
    EXPECT_FALSE(defaults->objectForKey("FacebookID"));
    EXPECT_TRUE(exits.empty());
    EXPECT_EQ(tracked, (std::vector<std::string> { "first_facebook_login load" }));

    for (int type : { FirstFacebookLoginPopUp::kLoadGameType, FirstFacebookLoginPopUp::kNewGameUserType }) {
        SCOPED_TRACE(type);
        exits.clear();
        defaults->removeObjectForKey("FacebookID");
        open(type)->continueButtonClicked();
        EXPECT_EQ(defaults->stringForKey("FacebookID"), "f123456");
        EXPECT_EQ(exits, (std::vector<int> { 0 }));
    }

    for (bool close : { false, true }) {
        SCOPED_TRACE(close);
        tracked.clear();
        facebook.clearCalls();
        manager()->loadUserData(friendsNotification({ person(1, "f9", "阿明"), person(4, "o9", "小美") }));
        ASSERT_EQ(manager()->socialUserCount(), 2u);
        auto popup = open(FirstFacebookLoginPopUp::kBindType);
        close ? popup->closeButtonClicked() : popup->exitButtonClicked();
        EXPECT_EQ(facebook.operations(), (std::vector<std::string> { "logoutUsingOperationKey" }));
        EXPECT_EQ(manager()->socialUserCount(), 1u);
        EXPECT_EQ(tracked, (std::vector<std::string> { "first_facebook_login skip" }));
    }
    ProcessExit::setHook(previousExit);
}

// The account's id is traced like the device's identifiers: its first four characters only.
TEST(AccountIdMasking, KeepsOnlyTheStart)
{
    EXPECT_EQ(maskedIdentifier("100004567890"), "1000***");
    EXPECT_EQ(maskedIdentifier("f12"), "***");
    EXPECT_EQ(maskedIdentifier(""), "***");
}

} // namespace
} // namespace tessaly
