#include "script/steps/SocialSteps.h"

#include "foundation/UserDefaults.h"
#include "script/ScriptContext.h"
#include "script/ScriptPlayer.h"
#include "script/ScriptStepRegistry.h"
#include "script/StepWords.h"
#include "script/ViewSelector.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/player/UserModel.h"
#include "shell/ViewManager.h"
#include "shell/basegrid/BaseGridView.h"
#include "social/AddMoreNeighborPopUp.h"
#include "social/CommunityUserVO.h"
#include "social/FriendModel.h"
#include "social/GiftViewController.h"
#include "social/InviteViewController.h"
#include "social/LeaderBoardViewController.h"
#include "social/MessageViewController.h"
#include "social/NeighborVO.h"
#include "social/NeighborViewController.h"
#include "social/PendingUserVO.h"
#include "social/SocialCellRows.h"
#include "social/SocialCellView.h"
#include "social/SocialManager.h"
#include "social/SocialPopUp.h"
#include "social/SocialUser.h"
#include "social/UserPool.h"
#include "social/UserTileView.h"
#include "social/network/KIV.h"
#include "social/network/KIVBoard.h"
#include "social/network/KIVResult.h"
#include "social/network/KIVUser.h"
#include "social/network/fakes/FakeKIVProvider.h"
#include "ui/Button.h"
#include "ui/SyntheticTouches.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/Window.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tessaly {

namespace {

using StandIns = std::map<int, std::shared_ptr<FakeKIVProvider>>;

// The capabilities and names the game's own providers declare, by bit.
struct NetworkKind {
    // Identifies the network everywhere here: it is the step's first word, the key in StandIns and
    // the id the provider is registered under.
    int bit;
    const char* name;
    int caps;
};
// A name may occur twice, as "Address Book" does, so entries are looked up by bit and not by name.
constexpr NetworkKind kNetworks[] = { { KIV::kFacebook, "Facebook", 0xE89F },
    { KIV::kAddressBook, "Address Book", 0x8184 }, { KIV::kOpenFeint, "OpenFeint", 0xCA87 },
    { KIV::kGameCenter, "GameCenter", 0x4805 }, { KIV::kAddressBook2, "Address Book", 0x8184 } };

constexpr const char* kAnswered[]
    = { "loginWithSettings", "logoutUsingOperationKey", "getUserByName", "getUserByID", "getUsersWithFilter",
          "postToBoardWithPostInfo", "sendInviteToUsers", "sendInviteToUser", "sendInviteFreeformWithCommunicationType",
          "likeUser", "likeUserImage", "getUserPhoto", "uploadImage", "setMainUIVisible" };

// The game networks' stand-ins (OpenFeint and Game Center) play a local player with friends of
// their own, as a logged-in account lists them, so their pages show several people.
constexpr std::pair<const char*, const char*> kGameNetworkFriends[]
    = { { "20011", "竹影" }, { "20012", "石泉" }, { "20013", "云雀" }, { "20014", "松风" } };

// The prefix keeps ids of the two game networks apart: id 20011 becomes "G:20011" for Game Center
// and "OF:20011" otherwise. The caller, giveFriends, passes just those two networks.
std::shared_ptr<KIVUser> networkPerson(int bit, const std::string& id, const std::string& name)
{
    auto user = std::make_shared<KIVUser>();
    user->userID = (bit == KIV::kGameCenter ? "G:" : "OF:") + id;
    user->associatedProvider = bit;
    user->firstName = name;
    return user;
}

void giveFriends(FakeKIVProvider& provider, int bit)
{
    // The other networks keep the answer without values that attach scripted for
    // getUsersWithFilter, and no current user is set for them here.
    if (bit != KIV::kGameCenter && bit != KIV::kOpenFeint)
        return;
    provider.current = networkPerson(bit, "10001", "晨曦");
    Value friends = Value::array();
    for (const auto& [id, name] : kGameNetworkFriends)
        friends.append(KIVUser::toValue(networkPerson(bit, id, name)));
    // Scripts an operation that attach has already given an empty answer, so giveFriends has to
    // run after the loop over kAnswered. The friends travel as values under the key of a users
    // result.
    provider.script(
        "getUsersWithFilter", FakeKIVProvider::Answer::nextPass({ { Value(KIVResult::kUsersKey), friends } }));
}

// Gives null both for a word that is no whole number and for a number not in the table, such as
// 16. The result points into the constant table, so it stays valid and needs no owner.
const NetworkKind* networkOf(std::string_view word)
{
    auto bit = StepWords::wholeNumber(word);
    for (const NetworkKind& kind : kNetworks)
        if (bit && *bit == kind.bit)
            return &kind;
    return nullptr;
}

Status checkProvider(const ScriptCommand& c)
{
    auto words = StepWords::split(c, 0, { "board" });
    if (!words)
        return Status::failure(words.error());
    // Exactly two positionals are required before they are indexed below; the board is an option
    // and is not counted.
    if (Status counted = words->count(2, 2); !counted)
        return counted;
    // This is what lets the step dereference networkOf's result without a test.
    if (!networkOf(words->positional[0]))
        return Status::failure("the provider is 1, 2, 4, 8 or 32");
    if (words->positional[1] != "in" && words->positional[1] != "out")
        return Status::failure("the provider is logged in or out");
    return {};
}

Value socialState(const StandIns& standIns)
{
    Value state = Value::dictionary();
    for (const auto& [bit, provider] : standIns) {
        Value calls = Value::array();
        for (const auto& call : provider->calls()) {
            Value entry = Value::dictionary({ { "operation", call.operation }, { "key", call.key } });
            // Only a call that carries a keyed "post" argument gets the linkBody and board
            // members; for other calls they are absent rather than empty.
            if (const Value* post = call.arguments.find("post"); post && post->isKeyed()) {
                entry.set("linkBody", (*post)["linkBody"]);
                entry.set("board", (*post)["board"]["boardID"]);
            }
            calls.append(std::move(entry));
        }
        state.set(std::to_string(bit), Value::dictionary({ { "loggedIn", provider->loggedIn }, { "calls", calls } }));
    }
    return state;
}

// The social steps' verbs: a finger's for "social", those that open a screen by name for
// "force-social".
Status checkSocialPopup(const ScriptCommand& c, bool direct)
{
    auto words = StepWords::split(c, 0, {});
    if (!words)
        return Status::failure(words.error());
    // Two to four words is the widest range of the verbs together; the tests below narrow it for
    // each verb. It also makes positional[0] and positional[1] readable from here on.
    if (Status counted = words->count(2, 4); !counted)
        return counted;
    const std::string& verb = words->positional[0];
    // Splits the verbs between the two steps. An unknown verb counts as not opening, so
    // force-social refuses it at the second test below, while social carries it down to the last
    // one.
    const bool opens = verb == "open" || verb == "popup" || verb == "neighbours";
    if (opens && !direct)
        return Status::failure("social " + verb
            + " opens a screen by name, which no finger does: tap the HUD's social button, or write force-social");
    if (!opens && direct)
        return Status::failure("force-social opens a screen: force-social popup NAME | force-social open MASK | "
                               "force-social neighbours expansion|tutorial");
    // The row number is checked here, but the table and action names are not: which ones fit
    // depends on the screen open at run time, so pressSocialRow judges them.
    if (verb == "row") {
        if (words->positional.size() != 4 || !StepWords::wholeNumber(words->positional[2]))
            return Status::failure("social row TABLE N ACTION");
        return {};
    }
    // After the tests above, "open" can come only from force-social and "tab" only from social, so
    // c.name puts the right step in the message. Whether the number names a real tab is left to
    // tapSocialTab.
    if (verb == "open" || verb == "tab") {
        if (words->positional.size() != 2 || !StepWords::wholeNumber(words->positional[1]))
            return Status::failure(c.name + " " + verb + " takes a tab mask");
        return {};
    }
    // The remaining verbs take a single word after them, so text with spaces must reach this check
    // as one word.
    if (words->positional.size() != 2)
        return Status::failure(direct ? "force-social popup NAME | force-social neighbours expansion|tutorial"
                                      : "social type TEXT | social search TEXT | social tile N");
    if (verb == "tile" && !StepWords::number(words->positional[1]))
        return Status::failure("social tile takes the number of a tile: social tile N");
    if (verb == "neighbours" && words->positional[1] != "expansion" && words->positional[1] != "tutorial")
        return Status::failure(
            "force-social neighbours opens the add-neighbours popup: force-social neighbours expansion|tutorial");
    // By now force-social can hold only "popup" or "neighbours", so this catches unknown verbs
    // written after social.
    if (verb != "popup" && verb != "type" && verb != "tile" && verb != "neighbours" && verb != "search")
        return Status::failure("social types or taps: social type TEXT | social search TEXT | social tab BIT | "
                               "social row TABLE N ACTION | social tile N");
    return {};
}

// Taps the user tile that shows item N of its grid (the first such tile on screen), where a touch
// at its centre lands.
Status tapUserTile(ScriptContext& context, int item)
{
    Window* window = context.window();
    if (!window)
        return Status::failure("there is no window yet");
    // Brings the views' frames up to date first, since the tile's position is measured and
    // hit-tested below.
    window->layoutIfNeeded();
    auto selector = ViewSelector::parse(std::string("id:") + UserTileView::kLayoutName);
    // A grid tile carries its item number in its tag, offset by kTileTagBase: item 3 is the tile
    // tagged kTileTagBase + 3. Tiles of several grids may share a tag, and the first one found
    // wins.
    View* tile = nullptr;
    for (View* candidate : selector->findAll(*window))
        if (candidate->tag() == BaseGridView::kTileTagBase + item) {
            tile = candidate;
            break;
        }
    if (!tile)
        return Status::failure("no person's tile " + std::to_string(item) + " on screen");
    // The centre is converted out of the tile's own coordinates because both the hit test and the
    // synthetic touch work on the window.
    const Point centre = tile->convertPointTo(tile->bounds().center(), nullptr);
    // The touch has to land on the tile or on a view inside it. If another view lies on top, the
    // step fails instead of tapping that view and reporting success.
    View* hit = window->hitTest(centre);
    if (!hit || (hit != tile && !hit->isDescendantOf(tile)))
        return Status::failure("the person's tile " + std::to_string(item) + " is covered");
    SyntheticTouches(*window).tap(centre);
    context.pump();
    return Status();
}

// The social manager: logins, the lists it loaded, answers still out, queued invitations, the free
// invites of the window and the player's play ID.
Value managerState()
{
    auto manager = SocialManager::sharedInstance();
    auto friends = FriendModel::sharedInstance();
    // The models may not exist yet, in which case the game model is null and the login mask is
    // reported as 0.
    auto models = ModelManager::getModelManagerInstance();
    auto game = models ? models->getModelAs<GameModel>(GameModel::kClassName) : nullptr;
    auto user = UserModel::shared();
    auto defaults = UserDefaults::standardUserDefaults();
    // The list sizes count every entry, including null ones, so they can exceed the lengths
    // friendsState reports. The playID is a null value, not an empty string, when there is no user
    // or the user has none.
    return Value::dictionary({ { "loginMask", Value::integer(game ? game->loginMask : 0) },
        { "lists",
            Value::dictionary({ { "neighbors", Value::integer(std::int64_t(friends->neighborList().size())) },
                { "community", Value::integer(std::int64_t(friends->communityList().size())) },
                { "pendingIn", Value::integer(std::int64_t(friends->inPendingUserList().size())) },
                { "pendingOut", Value::integer(std::int64_t(friends->outPendingUserList().size())) },
                { "socialUsers", Value::integer(std::int64_t(manager->socialUserCount())) } }) },
        { "pendingAnswers", Value::integer(manager->numPendingRequests()) },
        { "inviteQueue", Value::integer(std::int64_t(manager->requestList().size())) },
        { "DailyInviteCount", Value::integer(defaults->integerForKey(SocialManager::kDailyInviteCount)) },
        { "playID", user && user->playID() ? Value(*user->playID()) : Value() } });
}

// Lists the people themselves where managerState gives counts. Missing ids and names come out as
// empty strings, so the members keep their type whatever the server left out.
Value friendsState()
{
    auto friends = FriendModel::sharedInstance();
    // Generic because the community and pending lists hold different user types; it needs just a
    // pointer-like entry with an optional userId. Null entries are skipped, while an entry without
    // an id still adds an empty string.
    auto people = [](const auto& list) {
        Value out = Value::array();
        for (const auto& user : list)
            if (user)
                out.append(Value(user->userId.value_or("")));
        return out;
    };
    Value neighbours = Value::array();
    for (const auto& neighbour : friends->neighborList()) {
        if (!neighbour)
            continue;
        // The keys are derived from the neighbour's record by the same SocialUser function the
        // game offers, so a script can compare them with the network ids of the people.
        Value keys = Value::array();
        for (const auto& key : SocialUser::getUniqueSocialKeysFromBaseUserVO(neighbour.get()))
            keys.append(Value(key));
        neighbours.append(Value::dictionary(
            { { "uid", neighbour->userId.value_or("") }, { "garden", neighbour->garden_name.value_or("") },
                { "avatar", neighbour->profile_pic_id }, { "keys", keys } }));
    }
    // Walks the same list as pendingIn and skips the same null entries, so position N in both
    // arrays is the same request.
    Value requests = Value::array();
    for (const auto& pending : friends->inPendingUserList())
        if (pending)
            requests.append(Value(pending->requestId));
    return Value::dictionary({ { "neighbors", neighbours }, { "community", people(friends->communityList()) },
        { "pendingIn", people(friends->inPendingUserList()) }, { "pendingInRequests", requests },
        { "pendingOut", people(friends->outPendingUserList()) },
        { "activeFriend", Value(friends->activeFriendUserId().value_or("")) },
        { "messages", friends->getMessagesCount() },
        { "photos", std::int64_t(UserPool::sharedInstance()->photoCount()) } });
}

// Looked up anew by each caller and not cached, so a popup closed between two steps is noticed. It
// yields null when the popup is not open.
std::shared_ptr<SocialPopUp> openSocialPopUp()
{
    return std::dynamic_pointer_cast<SocialPopUp>(
        ViewManager::sharedInstance()->getPopupIfOpen(SocialPopUp::kClassName));
}

// The messages screen's table of that name, or none.
TableView* messageTable(SocialPopUp& popup, const std::string& name)
{
    // The screen exists only while the popup holds its controller, so null here means the messages
    // are not showing. The returned table is borrowed from the screen. "neighbours" also gives
    // null, as that table belongs to another controller.
    auto& screen = popup.messageViewController;
    if (!screen)
        return nullptr;
    if (name == "requests")
        return screen->incomingInvitesTable.get();
    if (name == "challenges")
        return screen->challengesTable.get();
    if (name == "materials")
        return screen->materialRequestsTable.get();
    if (name == "gifts")
        return screen->giftsTable.get();
    return nullptr;
}

// The first of a row's buttons for one action that shows, else the first (whose tap then says why).
Button* firstShown(const std::vector<Button*>& buttons)
{
    // With a hidden, a shown and another shown button, the second is chosen. Null entries are
    // passed over here, and only the button's own hidden flag is looked at.
    for (Button* button : buttons)
        if (button && !button->isHidden())
            return button;
    // If none shows, the front entry is returned even though it is hidden; the empty test keeps
    // front() from being called on an empty list.
    return buttons.empty() ? nullptr : buttons.front();
}

std::shared_ptr<TableViewCell> socialRow(TableView& table, int row)
{
    // Rows count from 0 within section 0, so a table of three rows accepts 0 to 2.
    if (row < 0 || row >= table.numberOfRowsInSection(0))
        return nullptr;
    // The row is brought to the top without animation and laid out at once, so that its cell is in
    // place when it is asked for and tapped. Asking before the scroll could miss a row that is out
    // of view.
    table.scrollToRowAtIndexPath(IndexPath::forRow(row), TableViewScrollPosition::Top, false);
    table.layoutSubviews();
    return table.cellForRowAtIndexPath(IndexPath::forRow(row));
}

// Presses a button of a row of the social popup: accept, deny, visit, gift or favor on the inbox
// and neighbour rows; accept, decline, visit, request or invite on the smaller rows.
Status pressSocialRow(ScriptContext& context, const std::string& tableName, int index, const std::string& action)
{
    auto popup = openSocialPopUp();
    if (!popup)
        return Status::failure("the social popup is not open");
    // The neighbours table hangs on its own controller and the other four on the messages screen.
    // Either way a missing controller leads to null and the failure below.
    TableView* table = tableName == "neighbours"
        ? (popup->neighborViewController ? popup->neighborViewController->neighborTable.get() : nullptr)
        : messageTable(*popup, tableName);
    if (!table)
        return Status::failure(
            "no open table \"" + tableName + "\" (requests, challenges, materials, gifts, neighbours)");
    auto cell = socialRow(*table, index);
    if (!cell)
        return Status::failure("table \"" + tableName + "\" has no row " + std::to_string(index));
    const std::string name = "row " + std::to_string(index) + " of \"" + tableName + "\"'s " + action + " button";
    // Rows come in two forms: a SocialCellView, whose buttons are its own members, and a
    // SocialControllerCell, whose buttons belong to a controller. The first form is settled
    // entirely within this block.
    if (auto row = std::dynamic_pointer_cast<SocialCellView>(cell)) {
        // The row shows one of its visit buttons, by the kind of row it is.
        const std::map<std::string, std::vector<Button*>> buttons { { "accept", { row->acceptButton.get() } },
            { "deny", { row->denyButton.get() } },
            { "visit", { row->visitNeighborButton.get(), row->visitButton.get(), row->smallVisitButton.get() } },
            { "gift", { row->giftButton.get() } }, { "favor", { row->returnFavorButton.get() } } };
        // An action outside the map is a script mistake and gets the list of valid words. A known
        // action whose buttons are all hidden goes on to tapView with the first of them.
        auto it = buttons.find(action);
        if (it == buttons.end())
            return Status::failure("a row answers accept, deny, visit, gift or favor");
        return context.tapView(firstShown(it->second), name);
    }
    // A cell of neither form leaves the controller null; every cast below then fails and the last
    // branch reports that the row has no such action.
    auto holder = std::dynamic_pointer_cast<SocialControllerCell>(cell);
    auto controller = holder ? holder->controller : nullptr;
    Button* button = nullptr;
    // Variables declared in these conditions stay in scope for the later branches. For a community
    // row with "visit", the member cast succeeds but the action is not "request", so control moves
    // on to the branch that tests member again. Keep a controller's extra actions after the branch
    // that declares its variable.
    if (auto own = std::dynamic_pointer_cast<SocialCellVisitGardenController>(controller); own && action == "visit")
        button = own->visitButton.get();
    else if (auto invite = std::dynamic_pointer_cast<SocialInviteCellController>(controller);
             invite && action == "invite")
        button = invite->inviteButton.get();
    else if (auto member = std::dynamic_pointer_cast<SocialCommunityCellController>(controller);
             member && action == "request")
        button = member->requestButton.get();
    else if (member && action == "visit")
        button = member->visitButton.get();
    else if (auto request = std::dynamic_pointer_cast<SocialNeighbourRequestCellController>(controller);
             request && action == "accept")
        button = request->acceptButton.get();
    else if (request && action == "decline")
        button = request->declineButton.get();
    else if (request && action == "visit")
        button = request->visitButton.get();
    else
        return Status::failure("row " + std::to_string(index) + " of \"" + tableName + "\" has no \"" + action + "\"");
    return context.tapView(button, name);
}

// A finger on the popup's tab button for one tab bit.
Status tapSocialTab(ScriptContext& context, int bit)
{
    auto popup = openSocialPopUp();
    if (!popup)
        return Status::failure("the social popup is not open");
    // Rebuilt on each call from the popup found just now, so the borrowed button pointers can't
    // outlive it.
    const std::map<int, Button*> tabs { { SocialPopUp::kMessagesTab, popup->messageTabButton.get() },
        { SocialPopUp::kNeighboursTab, popup->neighbourTabButton.get() },
        { SocialPopUp::kInviteTab, popup->inviteTabButton.get() },
        { SocialPopUp::kGiftsTab, popup->giftTabButton.get() },
        { SocialPopUp::kLeaderboardTab, popup->leaderBoardTabButton.get() } };
    // The lookup wants one exact tab bit. A combined mask such as 3 matches no key and is refused,
    // unlike the mask that "open" passes on.
    auto it = tabs.find(bit);
    if (it == tabs.end())
        return Status::failure("a tab is 1, 2, 4, 8 or 16");
    return context.tapView(it->second, "the social popup's tab " + std::to_string(bit));
}

// The social popup: tab mask, title, the screens shown, the rows of their tables and the badge.
Value popupState()
{
    // The badge comes from the friend model and not from the popup, so it is reported even while
    // the popup is closed.
    Value state = Value::dictionary({ { "badge", Value::integer(FriendModel::sharedInstance()->getMessagesCount()) } });
    auto popup = openSocialPopUp();
    // A closed popup yields just "badge" and "open"; scripts should test "open" before reading the
    // other members.
    state.set("open", Value(bool(popup)));
    if (!popup)
        return state;
    state.set("tab", Value::integer(popup->highlightedMask()));
    state.set("title", Value(popup->tabTitle()));
    state.set("closePopup", Value(popup->closePopup));
    Value screens = Value::array();
    // A screen counts as shown when the popup holds its controller.
    const std::pair<const char*, bool> shown[] = { { "messages", bool(popup->messageViewController) },
        { "neighbours", bool(popup->neighborViewController) }, { "invite", bool(popup->inviteViewController) },
        { "gifts", bool(popup->giftViewController) }, { "leaderboard", bool(popup->leaderBoardController) } };
    for (const auto& [name, on] : shown)
        if (on)
            screens.append(Value(name));
    state.set("screens", screens);
    // A table that does not exist gets no member at all, so a missing name means its screen is not
    // there, while 0 means an empty table.
    Value rows = Value::dictionary();
    for (const char* name : { "requests", "challenges", "materials", "gifts" })
        if (TableView* table = messageTable(*popup, name))
            rows.set(name, Value::integer(table->numberOfRowsInSection(0)));
    if (popup->neighborViewController && popup->neighborViewController->neighborTable)
        rows.set("neighbours", Value::integer(popup->neighborViewController->neighborTable->numberOfRowsInSection(0)));
    state.set("rows", rows);
    return state;
}

// Runs both steps. The verb decides, and since checkSocialPopup has already matched verbs to
// steps, the step's name is not looked at again. The unguarded reads of words and numbers depend
// on that check.
Status runSocial(ScriptContext& context, const ScriptCommand& c)
{
    auto words = StepWords::split(c, 0, {});
    // Typing goes to whichever field is being edited, in any screen, and inserts into its text;
    // "search" below sets the whole text instead.
    if (words->positional[0] == "type") {
        TextField* field = TextField::currentEditor();
        if (!field)
            return Status::failure("no text field is being edited");
        field->insertText(words->positional[1]);
        context.pump();
        return Status();
    }
    const std::string& verb = words->positional[0];
    if (verb == "open") {
        // The mask travels under kIndexKey in the data given to the view manager, which opens the
        // popup; no button is tapped.
        ViewManager::sharedInstance()->showSocialPopup(Value::dictionary(
            { { SocialPopUp::kIndexKey, Value::integer(*StepWords::wholeNumber(words->positional[1])) } }));
        context.pump();
        return Status();
    }
    if (verb == "tab")
        return tapSocialTab(context, int(*StepWords::wholeNumber(words->positional[1])));
    if (verb == "row")
        return pressSocialRow(
            context, words->positional[1], int(*StepWords::wholeNumber(words->positional[2])), words->positional[3]);
    if (words->positional[0] == "tile")
        return tapUserTile(context, int(*StepWords::number(words->positional[1])));
    if (words->positional[0] == "search") {
        // The neighbours tab's search, as ending the field's editing runs it.
        auto popup = openSocialPopUp();
        // Holds the neighbours screen for the rest of the step, and is null when either the popup
        // or that tab is missing.
        auto screen = popup ? popup->neighborViewController : nullptr;
        if (!screen || !screen->searchField)
            return Status::failure("the neighbours tab is not open");
        // The text is set before the handler is called, because the handler is told only which
        // field ended its editing. No keyboard or active editor is needed.
        screen->searchField->setText(words->positional[1]);
        screen->textFieldDidEndEditing(*screen->searchField);
        context.pump();
        return Status();
    }
    auto views = ViewManager::sharedInstance();
    if (words->positional[0] == "neighbours") {
        // Anything but "tutorial" means expansion here, which is sound because the check admits no
        // third word.
        const Value data = words->positional[1] == "tutorial" ? AddMoreNeighborPopUp::tutorialData()
                                                              : AddMoreNeighborPopUp::expansionData();
        if (!views->showPopup(AddMoreNeighborPopUp::kClassName, nullptr, data))
            return Status::failure("the add-neighbours popup could not be opened");
        context.pump();
        return Status();
    }
    // Reached only for "popup", the one verb left. The name is not known to the check, so a wrong
    // one shows up here as a failure to open.
    if (!views->showPopup(words->positional[1], views->popupLayer().get()))
        return Status::failure("no popup named \"" + words->positional[1] + "\"");
    context.pump();
    return Status();
}

} // namespace

void SocialSteps::attach(ScriptPlayer& player)
{
    auto standIns = std::make_shared<StandIns>();
    player.registry().add("social-provider",
        { "social-provider BIT in|out [board NAME]", checkProvider,
            [standIns](ScriptContext& context, const ScriptCommand& c) {
                auto words = StepWords::split(c, 0, { "board" });
                const NetworkKind& kind = *networkOf(words->positional[0]);
                // Indexing creates an empty entry for a bit seen for the first time, and the
                // reference lets the new provider be stored straight into the map.
                auto& provider = (*standIns)[kind.bit];
                // Set-up happens once per bit. Later steps for the same network keep the recorded
                // calls and change just the login flag and the boards.
                if (!provider) {
                    provider = std::make_shared<FakeKIVProvider>(kind.bit, kind.name, kind.caps);
                    for (const char* operation : kAnswered)
                        provider->script(operation, FakeKIVProvider::Answer::nextPass());
                    giveFriends(*provider, kind.bit);
                    // The factory hands out the stored object and not a new one, so login changes
                    // and recorded calls are shared by the game and the script state. It has to be
                    // registered before the old provider is forgotten, or a request in between
                    // could find the previous one again.
                    KIV::sharedInstance().providerRegistry().add(kind.bit, [provider] { return provider; });
                    // The social manager asked the network at start-up: its provider gives way.
                    KIV::sharedInstance().forgetProvider(kind.bit);
                }
                provider->loggedIn = words->positional[1] == "in";
                // Boards add up over the steps: naming a second one keeps the first, and leaving
                // the option out removes none.
                if (auto board = words->options.find("board"); board != words->options.end()) {
                    provider->boards.push_back(std::make_shared<KIVBoard>());
                    provider->boards.back()->boardID = board->second;
                    provider->boards.back()->providerType = kind.bit;
                }
                context.pump();
                return Status();
            } });
    // What a finger does on the social screens; opening them by name is force-social's.
    player.registry().add("social",
        { "social type TEXT | social search TEXT | social tab BIT | social row TABLE N ACTION | social tile N",
            [](const ScriptCommand& c) { return checkSocialPopup(c, false); }, runSocial });
    // Differs from "social" only in the flag given to the check, so a new verb has to be placed in
    // checkSocialPopup as well as in runSocial.
    player.registry().add("force-social",
        { "force-social popup NAME | force-social open MASK | force-social neighbours expansion|tutorial",
            [](const ScriptCommand& c) { return checkSocialPopup(c, true); }, runSocial });
    player.context().setStateProvider("social", [standIns] {
        Value state = socialState(*standIns);
        state.set("manager", managerState());
        state.set("popup", popupState());
        return state;
    });
    player.context().setStateProvider("friends", [] { return friendsState(); });
}

} // namespace tessaly
