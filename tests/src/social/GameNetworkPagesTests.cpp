// The Game Center and OpenFeint pages of the invite screen over their real layouts, against the
// scriptable providers: the grid, logins and logouts, the search, invitations and their answers,
// and a picture of both pages logged out and logged in.

#include "AssetManager/RecordingResourceStream.h"
#include "InvitePagesFixture.h"
#include "foundation/DeviceInfo.h"
#include "server/ServerSession.h"
#include "server/modelInterface/ModelServices.h"
#include "server/texts/UITextManager.h"
#include "shell/ViewManager.h"
#include "social/GameCenterInviteController.h"
#include "social/OpenFientInviteController.h"
#include "social/SocialActions.h"
#include "social/network/KIVInviteInfo.h"
#include "social/network/KIVPostInfo.h"
#include "ui/Button.h"
#include "ui/Compositor.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/TableView.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace tessaly {
namespace {

using test::InvitePagesFixture;

// Shares one setup between two pages that differ in member names and in a few rules: the same
// three friends, the same scripted answers, and helpers that hide which login button a page has.
class GameNetworkPagesTests : public InvitePagesFixture {
protected:
    GameNetworkPagesTests()
    {
        // The pages are built from their real layouts, so their pictures must be findable.
        ResourcePaths::addFolder(TESSALY_BUNDLE_PICTURES_DIR);
        // Kept because the picture test changes the language folder; the destructor restores it
        // for the tests that follow.
        m_settings = ProgramSettings::snapshot();
        // A device with the friend-request composer (Game Center can invite) and a stand-in that can
        // log out.
        add(KIV::kGameCenter, kGameCenterCaps | KIV::kCapInvites | KIV::kCapLogout);
        // Drops the provider the facade may already hold, so that the next use takes the one just
        // added with its wider abilities.
        kiv().forgetProvider(KIV::kGameCenter);
        auto actions = ActionManager::sharedInstance();
        for (const char* name : { "AddNetworkAction" })
            actions->registerAction(
                name, [this, name] { return std::make_shared<test::RecordedAction>(started, name); });
        // Both networks get the same friends, so expected names can be shared. The names are
        // chosen for the search test: "Anders" and "Joanne" both contain "an", but only one begins
        // with it.
        for (int bit : { KIV::kGameCenter, KIV::kOpenFeint }) {
            auto& fake = *fakes[bit];
            fake.script("loginWithSettings", Answer::nextPass());
            fake.script("logoutUsingOperationKey", Answer::nextPass());
            fake.script("getUsersWithFilter",
                Answer::nextPass({ { Value(KIVResult::kUsersKey),
                    usersValue({ person(bit, "a1", "Anna", "Smith"), person(bit, "b1", "Bob", "Anders"),
                        person(bit, "j1", "Joanne", "Lee") }) } }));
        }
        fakes[KIV::kGameCenter]->current = person(KIV::kGameCenter, "gc-me", "小明");
        fakes[KIV::kOpenFeint]->current = person(KIV::kOpenFeint, "of-me", "小红");
    }
    ~GameNetworkPagesTests() override
    {
        // Removes the device that setPad() installed, so that the next test does not inherit its
        // screen.
        DeviceInfo::install(nullptr);
        ProgramSettings::restore(m_settings);
    }

    // Installs a device with a pad or phone screen. Call it before creating a page, since the
    // tests expect the grid to follow the device in place at that time.
    static void setPad(bool pad)
    {
        DeviceInfo::Options options;
        options.screen = pad ? ScreenKind::Pad : ScreenKind::RetinaPhone;
        DeviceInfo::install(std::make_shared<DeviceInfo>(options));
    }
    ProgramSettings::Snapshot m_settings;

    // A page of that network logged in through its own button, its friends arrived.
    template <class Page> std::shared_ptr<Page> loggedIn(std::shared_ptr<Page> page)
    {
        // The branch has to be chosen at compile time, because each page lacks the other one's
        // button method and an ordinary if would not compile.
        if constexpr (std::is_same_v<Page, GameCenterInviteController>)
            page->gameCenterLoginButton();
        else
            page->loginButtonPressed();
        fakes[page->network().provider]->loggedIn = true;
        // Two passes are needed: the first delivers the login answer, on which the page asks for
        // its friends, and the second delivers those friends.
        settle();
        settle();
        return page;
    }
    // First names in list order, so a comparison also checks the order.
    static std::vector<std::string> names(const std::vector<std::shared_ptr<SocialUser>>& people)
    {
        std::vector<std::string> out;
        for (const auto& p : people)
            out.push_back(p->user->firstName);
        return out;
    }
    // Gives each started action of this name as its id, a space and its printed parameters, which
    // lets one string comparison check all three.
    std::vector<std::string> startedOf(const char* name) const
    {
        std::vector<std::string> out;
        for (const auto& s : started)
            if (s.name == name)
                out.push_back(std::to_string(s.id) + " " + s.parameters.describe());
        return out;
    }
    // Posts a facade answer for the operation key with an entry of this code for the provider.
    void answer(const char* notification, int provider, const std::optional<std::string>& key, int code)
    {
        // Makes an entry even for code 0, so the provider's bit is present in successful answers
        // as well as in failed ones.
        auto entry = KIVResult::errorResultWithProvider(provider, key, code, "x");
        auto result = std::make_shared<KIVResult>(
            std::vector<Value> { KIVResult::toValue(entry) }, std::vector<Value> { Value(provider) });
        result->operationKey = key;
        NotificationCenter::defaultCenter().post(notification, nullptr, KIVResult::toValue(result));
    }
};

// The grid's geometry by device, and the page opened logged in or out.
TEST_F(GameNetworkPagesTests, TheGridAndTheFirstState)
{
    // The width is the tile's own width. It serves only to work out the expected gap, while the
    // height is compared directly with the page's row height.
    struct Case {
        bool pad;
        int tiles;
        double width, height;
    } cases[] = { { true, 5, 64, 100 }, { false, 3, 100, 150 } };
    for (const auto& c : cases) {
        setPad(c.pad);
        auto gc = GameCenterInviteController::create(ViewManager::sharedInstance());
        auto of = OpenFientInviteController::create(ViewManager::sharedInstance());
        ASSERT_TRUE(gc && of);
        // Reads both pages through their common base, so the grid rules are checked as shared
        // ones. The raw pointers are good only while gc and of live.
        for (GameNetworkInvitePage* page : std::initializer_list<GameNetworkInvitePage*> { gc.get(), of.get() }) {
            EXPECT_EQ(page->numSubTilesPerRow(), c.tiles);
            EXPECT_EQ(page->gridRowWidth(), 430);
            EXPECT_EQ(page->gridRowHeight(), c.height);
            // The gap comes from the same three numbers: the tiles in a row, the width of one tile
            // and the row width of 430.
            EXPECT_EQ(page->gridGap(), BaseGridView::gapFor(c.tiles, int(c.width), 430));
            EXPECT_FALSE(page->isLoggedInShown());
        }
        EXPECT_FALSE(gc->gameCenterLoginView->isHidden());
        EXPECT_FALSE(of->initialLoginView->isHidden());
    }
    // With an account already logged in, a new page must open on its logged-in view without a
    // click on the button.
    fakes[KIV::kGameCenter]->loggedIn = true;
    auto gc = GameCenterInviteController::create(ViewManager::sharedInstance());
    EXPECT_TRUE(gc->isLoggedInShown());
    EXPECT_TRUE(gc->gameCenterLoginView->isHidden());
    EXPECT_EQ(manager()->numSelectedGCInvitingUsers, 0);
}

// A login with the page's key: the views switch, the friends are asked for, and the server hears
// of the account, every Game Center user but only the first OpenFeint one; another key is
// ignored; a refused login leaves the page logged out and tells nobody.
TEST_F(GameNetworkPagesTests, LoginsSwitchTheViewsAndTellTheServer)
{
    auto gc = loggedIn(GameCenterInviteController::create(ViewManager::sharedInstance()));
    EXPECT_TRUE(gc->isLoggedInShown());
    // All three friends in the provider's order, which shows that the second answer has arrived
    // and passed the empty search.
    EXPECT_EQ(names(gc->shownFriends()), (std::vector<std::string> { "Anna", "Bob", "Joanne" }));
    const auto asked = fakes[KIV::kGameCenter]->calls();
    EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [](const auto& call) {
        return call.operation == "getUsersWithFilter" && call.arguments["filter"].describe() == Value(1).describe();
    }));
    // Compares the whole list, so telling the server twice would fail as well.
    EXPECT_EQ(startedOf("AddNetworkAction"),
        (std::vector<std::string> { "1002 "
            + Value::dictionary({ { "SET_NETWORK_ID", "gc-me" }, { "SET_NETWORK_TYPE", "gamecenter" } }).describe() }));
    EXPECT_EQ(tracked, (std::vector<std::string> { "social_gamecenter social_login" }));

    // Clears the Game Center action, so that the list below holds only what the OpenFeint login
    // started.
    started.clear();
    auto of = loggedIn(OpenFientInviteController::create(ViewManager::sharedInstance()));
    EXPECT_TRUE(of->isLoggedInShown());
    ASSERT_TRUE(of->currentUser);
    EXPECT_EQ(of->currentUser->userID, "of-me");
    EXPECT_EQ(startedOf("AddNetworkAction"),
        (std::vector<std::string> { "1002 "
            + Value::dictionary({ { "SET_NETWORK_ID", "of-me" }, { "SET_NETWORK_TYPE", "openfeint" } }).describe() }));

    // Another key, then a refused login with the page's key.
    for (int code : { 0, 3 }) {
        // Code 0 goes with the key "other" and code 3 with "mine", so each answer has exactly one
        // reason to be refused: a foreign key, or a failed login.
        started.clear();
        fakes[KIV::kGameCenter]->loggedIn = false;
        auto page = GameCenterInviteController::create(ViewManager::sharedInstance());
        // Sets the key by hand instead of pressing the button, so no scripted login answer can
        // arrive as well.
        page->operationKey = "mine";
        answer(KIV::kLoginComplete, KIV::kGameCenter, code == 0 ? "other" : "mine", code);
        EXPECT_FALSE(page->isLoggedInShown()) << code;
        EXPECT_TRUE(startedOf("AddNetworkAction").empty()) << code;
    }
}

// The name search, an empty text restoring all; every friend invited shows the line and turns
// the Game Center logout off.
TEST_F(GameNetworkPagesTests, SearchAndNobodyLeft)
{
    auto gc = loggedIn(GameCenterInviteController::create(ViewManager::sharedInstance()));
    struct Case {
        const char* text;
        // The text is matched against the start of the first or last name, in either case. "an"
        // finds Anna and, through Anders, Bob, but not Joanne, who has it only in the middle;
        // "lee" finds Joanne by her last name. The empty text comes last, after "x" has emptied
        // the grid, to show that everyone returns.
        std::vector<std::string> shown;
    } cases[] = { { "an", { "Anna", "Bob" } }, { "AN", { "Anna", "Bob" } }, { "lee", { "Joanne" } }, { "x", {} },
        { "", { "Anna", "Bob", "Joanne" } } };
    for (const auto& c : cases) {
        gc->searchField->setText(c.text);
        // Setting the text alone does not search; the end of editing does, so the test calls that
        // handler itself.
        gc->textFieldDidEndEditing(*gc->searchField);
        EXPECT_EQ(names(gc->shownFriends()), c.shown) << c.text;
    }
    // The empty result for "x" must not have left this line showing: it stands for nobody left to
    // invite, not for a search without matches.
    EXPECT_TRUE(gc->noFriendsLeft->isHidden());
    EXPECT_TRUE(gc->gameCenterLogout->isEnabled());
    for (const auto& p : gc->gameCenterContactArray)
        p->user->invited = true;
    // The invited flags were changed behind the page's back, so it has to be told to work out its
    // table again.
    gc->updateTableData();
    EXPECT_FALSE(gc->noFriendsLeft->isHidden());
    EXPECT_FALSE(gc->gameCenterLogout->isEnabled());

    auto of = loggedIn(OpenFientInviteController::create(ViewManager::sharedInstance()));
    for (const auto& p : of->communityArray)
        p->user->invited = true;
    of->updateTableData();
    EXPECT_FALSE(of->noFriendsLeft->isHidden());
    // Here the pages differ: OpenFeint keeps its logout enabled even when everyone has been
    // invited.
    EXPECT_TRUE(of->logoutButton->isEnabled());
}

// The Game Center send: the selected uninvited friends in one invitation with the game's subject
// and the player's first name; the analytics action always; a failed answer gives them back
// deselected, a good one tells the server, players under "ids" and the others by network.
TEST_F(GameNetworkPagesTests, TheGameCenterSendAndItsAnswers)
{
    auto gc = loggedIn(GameCenterInviteController::create(ViewManager::sharedInstance()));
    // Drops the login event, so that the list holds only what the send button tracks.
    tracked.clear();
    // Nobody is selected yet. The click is still tracked, but the send list stays empty.
    gc->sendButtonClicked();
    EXPECT_EQ(tracked, (std::vector<std::string> { "social_gamecenter social_invite" }));
    EXPECT_TRUE(gc->sendListSocialUser.empty());

    // The failure comes first and the success second on the same page, which also shows that
    // friends who were given back can be invited again.
    for (int code : { 4, 0 }) {
        SCOPED_TRACE(code);
        started.clear();
        auto friends = gc->gameCenterContactArray;
        ASSERT_EQ(friends.size(), 3u);
        // Puts the three friends into the same state for both rounds, whatever the previous answer
        // left behind.
        for (const auto& p : friends) {
            p->selected = true;
            p->user->invited = false;
        }
        // Bob already plays and Anna does not, which decides where each one is listed in the
        // request to the server.
        friends[1]->isPlaying = true;
        friends[2]->selected = false;
        // Set by hand because no tiles are tapped here. Both answers must bring the count back to
        // 0.
        manager()->numSelectedGCInvitingUsers = 2;
        fakes[KIV::kGameCenter]->clearCalls();
        gc->sendButtonClicked();
        // Kept in a variable of its own, because the iterator found below points into it and is
        // used after the search.
        const auto calls = fakes[KIV::kGameCenter]->calls();
        auto sent = std::find_if(
            calls.begin(), calls.end(), [](const auto& call) { return call.operation == "sendInviteToUsers"; });
        ASSERT_NE(sent, calls.end());
        EXPECT_EQ(sent->arguments["type"].describe(), Value(2).describe());
        // The page keeps the chosen friends while it waits, since the answer has to mark exactly
        // these as invited or give them back. Joanne was not selected and is missing.
        EXPECT_EQ(names(gc->sendListSocialUser), (std::vector<std::string> { "Anna", "Bob" }));
        answer(KIV::kSendInviteComplete, KIV::kGameCenter, gc->operationKey, code);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(friends[i]->user->invited, code == 0);
            EXPECT_EQ(friends[i]->selected, code == 0);
            // Asks the manager as well as the friend, because the two must agree on whether the
            // invitation stands.
            EXPECT_EQ(manager()->getAndUpdateUserInviteData(*friends[i]->user), code == 0);
        }
        EXPECT_EQ(manager()->numSelectedGCInvitingUsers, 0);
        if (code != 0) {
            EXPECT_TRUE(startedOf("SocialRequestSend").empty());
        } else {
            // Bob goes by his id "b1" under "ids", and Anna by "a1" under "gamecenter". Joanne
            // appears in neither list.
            EXPECT_EQ(startedOf("SocialRequestSend"),
                (std::vector<std::string> { "10008 "
                    + Value::dictionary(
                        { { "ids", Value::array({ Value("b1") }) },
                            { "sn_type_ids", Value::dictionary({ { "gamecenter", Value::array({ Value("a1") }) } }) } })
                          .describe() }));
        }
    }
}

// The invitation's text: the player's first name on Game Center, or "Your friend".
TEST_F(GameNetworkPagesTests, TheInvitationNamesThePlayer)
{
    std::vector<std::string> bodies;
    // No answer is wanted, because only the outgoing text is checked.
    fakes[KIV::kGameCenter]->script("sendInviteToUsers", Answer::never());
    for (const char* first : { "小明", "" }) {
        // Must be replaced before the login, so that the page takes up the account with this first
        // name.
        fakes[KIV::kGameCenter]->current = person(KIV::kGameCenter, "gc-me", first);
        auto gc = loggedIn(GameCenterInviteController::create(ViewManager::sharedInstance()));
        gc->gameCenterContactArray.front()->selected = true;
        // Removes the login and friend calls, leaving the send to be searched for.
        fakes[KIV::kGameCenter]->clearCalls();
        gc->sendButtonClicked();
        for (const auto& call : fakes[KIV::kGameCenter]->calls())
            if (call.operation == "sendInviteToUsers")
                bodies.push_back(call.arguments["invite"]["post"]["subject"].describe() + " | "
                    + call.arguments["invite"]["post"]["body"].describe());
    }
    // One entry for each player name, in loop order. The subject is the same in both; only the
    // start of the body changes, and the empty name is replaced by "Your friend".
    EXPECT_EQ(bodies,
        (std::vector<std::string> {
            Value("Let's play Tessaly Mobile!").describe() + " | " + Value("小明 Constants.a3").describe(),
            Value("Let's play Tessaly Mobile!").describe() + " | " + Value("Your friend Constants.a3").describe() }));
}

// Logouts: Game Center by its key, with "facebookLogout" and an empty grid; OpenFeint by any
// result that carries its bit, dropping its friends.
TEST_F(GameNetworkPagesTests, Logouts)
{
    auto gc = loggedIn(GameCenterInviteController::create(ViewManager::sharedInstance()));
    notes.clear();
    // This answer has a Game Center entry and code 0, so only its key can be the reason why the
    // page stays logged in.
    answer(KIV::kLogoutComplete, KIV::kGameCenter, "other", 0);
    EXPECT_TRUE(gc->isLoggedInShown());
    // The page's own logout request carries its key. The scripted answer needs a pass to arrive,
    // so the views are checked after settling.
    gc->gameCenterLogoutButton();
    settle();
    settle();
    EXPECT_FALSE(gc->isLoggedInShown());
    EXPECT_EQ(count("facebookLogout"), 1);
    EXPECT_TRUE(gc->shownFriends().empty());

    auto of = loggedIn(OpenFientInviteController::create(ViewManager::sharedInstance()));
    // There must be friends to lose, or the empty list at the end would prove nothing.
    ASSERT_FALSE(manager()->getUninvitedSocialUsersWithKIV(KIV::kOpenFeint).empty());
    answer(KIV::kLogoutComplete, KIV::kGameCenter, "any", 0);
    EXPECT_TRUE(of->isLoggedInShown()) << "no OpenFeint entry";
    // The opposite of the Game Center rule above: the key is foreign here too, yet the OpenFeint
    // entry is enough to log the page out.
    answer(KIV::kLogoutComplete, KIV::kOpenFeint, "someone-else's", 0);
    EXPECT_FALSE(of->isLoggedInShown());
    EXPECT_TRUE(of->shownFriends().empty());
    EXPECT_TRUE(manager()->getUninvitedSocialUsersWithKIV(KIV::kOpenFeint).empty());
}

// Both pages drawn logged out and logged in with their friends, each into a picture under the
// test's folder; none is blank.
TEST_F(GameNetworkPagesTests, BothPagesArePictured)
{
    // The folder is created first, as an output stream does not create missing directories.
    const std::filesystem::path folder = TESSALY_PICTURES_OUT;
    std::filesystem::create_directories(folder);
    setPad(true);
    // The demo content's simplified-Chinese texts, as the game loads them.
    auto stream = std::make_shared<RecordingResourceStream>();
    // Provides the text manager that existing() returns below, so it has to stay alive until the
    // last picture is drawn.
    ServerSession texts(
        { .texts = std::make_shared<UITextManager>(), .modelServices = ModelServices { stream, nullptr, nullptr } });
    // Comes before initialize(), so that the texts are asked for from this language's folder.
    ProgramSettings::setLanguageFolder("zh_cn/");
    UITextManager::existing()->initialize();
    // Plays the part of the server: each text file is read from the content folder and delivered
    // under the resource key the manager uses for it.
    for (const std::string& file : UITextManager::fileNames()) {
        std::ifstream in(std::filesystem::path(TESSALY_CONTENT_XML) / "zh_cn" / file, std::ios::binary);
        const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        stream->deliver(
            UITextManager::resourceKey("zh_cn/", file), std::vector<std::uint8_t>(body.begin(), body.end()));
    }
    // Draws a view at scale 1, checks its colours and saves it as PNG. A failed ASSERT in here
    // leaves only this function, so the test goes on with the next picture.
    auto picture = [&](const std::shared_ptr<View>& view, const std::string& name) {
        auto image = Compositor::snapshot(*view, 1);
        ASSERT_TRUE(image);
        cairo_surface_t* surface = image->surface();
        // Cairo may still hold drawing back; flushing makes the pixel memory current before it is
        // read directly.
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        // Looks at every third pixel in both directions, at 4 bytes each: the pixel at x 3, y 3 is
        // read at 3 * stride + 12. An empty view would give only a few colours, so more than 20
        // different ones are required.
        std::set<std::uint32_t> colours;
        for (int y = 0; y < image->pixelHeight(); y += 3)
            for (int x = 0; x < image->pixelWidth(); x += 3)
                colours.insert(*reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4));
        EXPECT_GT(colours.size(), 20u) << name << " is not blank";
        auto png = image->pngData();
        ASSERT_TRUE(png);
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
    };
    // The page is a temporary that lives until the end of this statement, which is long enough for
    // its view to be drawn. The logged-out pictures come first, before loggedIn() changes the
    // providers.
    picture(GameCenterInviteController::create(ViewManager::sharedInstance())->view, "gamecenter-logged-out.png");
    picture(OpenFientInviteController::create(ViewManager::sharedInstance())->view, "openfeint-logged-out.png");
    auto gc = loggedIn(GameCenterInviteController::create(ViewManager::sharedInstance()));
    picture(gc->view, "gamecenter-logged-in.png");
    auto of = loggedIn(OpenFientInviteController::create(ViewManager::sharedInstance()));
    picture(of->view, "openfeint-logged-in.png");
    // Checks the files themselves, as the colour check in picture() says nothing about whether the
    // writing worked.
    for (const char* name : { "gamecenter-logged-out.png", "openfeint-logged-out.png", "gamecenter-logged-in.png",
             "openfeint-logged-in.png" })
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
    // Shows that the delivered texts reached the layout; without them the pictures could pass the
    // colour check with the wrong words.
    EXPECT_EQ(gc->hintText->text(), "选择好友，发送好友请求") << "the texts are the content's";
}

} // namespace
} // namespace tessaly
