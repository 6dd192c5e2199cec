/*
 * Fills and runs one reusable row of the social popup, shown as a neighbour or as an inbox
 * request. The row keeps only a list kind and an index, so its fill methods and button handlers
 * fetch the request again from the shared friend model. An answer is first written into that list
 * as a progress state, and then handed to the social manager, which sends it. A later fill reads
 * the state back to decide which buttons to show. Handlers take what they need from the row before
 * they change the list or close a popup.
 */
#include "social/SocialCellView.h"

#include "BITracker/TrackerWrapper.h"
#include "audio/SoundNames.h"
#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/texts/UITextManager.h"
#include "server/vo/BaseUserVO.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MissionVO.h"
#include "server/vo/RecordFields.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "shell/popups/GenericPopUp.h"
#include "social/AllNeighborsView.h"
#include "social/ChallengeManager.h"
#include "social/ChallengeVO.h"
#include "social/FriendModel.h"
#include "social/GiftTileView.h"
#include "social/NeighborVO.h"
#include "social/RequestInboxVO.h"
#include "social/SocialManager.h"
#include "social/SocialPopUp.h"
#include "social/SocialPopups.h"
#include "social/SocialUser.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"

namespace tessaly {

namespace {

// A building's title in the edition's words, else the one the definition carries.
std::optional<std::string> shownDecorationTitle(const std::shared_ptr<GameModel>& game, const DecorationVO& decoration)
{
    if (game && decoration.name)
        if (auto title = game->getTitleOfDecoration(*decoration.name))
            return title;
    return decoration.title;
}

// The title of a request's scene in the edition's words, else the one the request carries.
std::string shownMissionTitle(ServerSession& server, const Value& request)
{
    // A missing mission model, an unknown mission or a mission without a name all end at the title
    // the request itself carries. For a mission named "m1" the text asked for is "m1.title".
    auto hog = server.missions();
    auto mission = hog ? hog->getMissionVO(static_cast<std::int32_t>(intValueOf(request["mission_id"]))) : nullptr;
    if (mission && mission->name) {
        const std::string path = *mission->name + ".title";
        // A text the store does not hold answers its own path.
        if (auto title = UITextManager::getMissionTextByKey(path); title && !title->empty() && *title != path)
            return *title;
    }
    return stringValueOf(request["mission_title"]);
}

// Walks the format once and puts the next value in place of each "%@". With "%@ %@" and the values
// "Level" and "7" it finds markers at 0 and 3 and returns "Level 7". Inserted values are not
// searched again, so a player's name that contains "%@" comes out as typed.
std::string fillCellFormat(const std::string& format, const std::vector<std::string>& values)
{
    std::string out;
    std::size_t next = 0, at = 0;
    while (true) {
        const auto marker = format.find("%@", at);
        // When the values run out first, the rest of the format is copied with its markers still
        // in it. When the markers run out first, the spare values are ignored.
        if (marker == std::string::npos || next >= values.size()) {
            out += format.substr(at);
            return out;
        }
        out += format.substr(at, marker - at) + values[next++];
        at = marker + 2;
    }
}

// A null view is skipped, so callers can pass an outlet that was not bound.
void showCellPart(const std::shared_ptr<View>& view, bool on)
{
    if (view)
        view->setHidden(!on);
}

// The friend model's list a cell of that type shows (none for another type); a cell reads one
// entry of it, so the list is not copied.
const std::vector<Value>* listOfCellType(const FriendModel& friends, int cellType)
{
    // The pointer leads to the model's own list, so it must not be used once storeListOfCellType
    // has replaced that list. A neighbour row has no entry here, because its data comes from
    // setNeighborData.
    switch (cellType) {
    case SocialCellView::kNeighbourRequest: return &friends.pendingUserRequestInboxVOList();
    case SocialCellView::kGift: return &friends.giftsList();
    case SocialCellView::kChallenge: return &friends.challengeList();
    case SocialCellView::kMaterialRequest: return &friends.materialRequestList();
    default: return nullptr;
    }
}

// Must name the same list for a cell type as listOfCellType does, or an answer state would be
// written over another list. A type without a list drops what it is given.
void storeListOfCellType(int cellType, std::vector<Value> list)
{
    auto friends = FriendModel::sharedInstance();
    switch (cellType) {
    case SocialCellView::kNeighbourRequest: friends->setPendingUserRequestInboxVOList(std::move(list)); break;
    case SocialCellView::kGift: friends->setGiftsList(std::move(list)); break;
    case SocialCellView::kChallenge: friends->setChallengeList(std::move(list)); break;
    case SocialCellView::kMaterialRequest: friends->setMaterialRequestList(std::move(list)); break;
    default: break;
    }
}

// Gives an empty string both when the sender does not read as a user and when that user has no id.
std::string cellSenderUserId(const Value& request)
{
    const Value& sender = request["sender"];
    if (auto user = recordFrom<BaseUserVO>(sender))
        return user->userId.value_or("");
    return {};
}

std::string cellSenderGardenName(const Value& request)
{
    if (auto user = recordFrom<BaseUserVO>(request["sender"]))
        return user->garden_name.value_or("");
    return {};
}

// Changes only the x position and keeps the height and size from the layout. Gift rows use it
// because they show an accept button with no deny button beside it.
void moveAcceptX(const std::shared_ptr<View>& view)
{
    if (!view)
        return;
    Rect frame = view->frame();
    frame.origin.x = ProgramSettings::isPadDevice() ? SocialCellView::kPadAcceptX : SocialCellView::kPhoneAcceptX;
    view->setFrame(frame);
}

} // namespace

ServerSession& SocialCellView::server() const
{
    return ViewManager::serverOf(m_views);
}

// Null when the view manager is gone, when the popup is closed, or when the open view is of
// another type, so each caller tests the result.
std::shared_ptr<SocialPopUp> SocialCellView::socialPopUp() const
{
    auto views = m_views.lock();
    return views ? std::dynamic_pointer_cast<SocialPopUp>(views->getPopupIfOpen(SocialPopUp::kClassName)) : nullptr;
}

// Silent when the view manager is gone or has no sound hook installed.
void SocialCellView::playSound(const char* sound) const
{
    if (auto views = m_views.lock(); views && views->hooks().playSound)
        views->hooks().playSound(sound);
}

std::string SocialCellView::fill(const std::string& format, const std::vector<std::string>& values)
{
    return fillCellFormat(format, values);
}

// Takes the sender's name from the label and not from the request, so the row must have been
// filled before the confirmation is opened.
Value SocialCellView::challengeParams() const
{
    const Value request = requestData();
    const std::string score = ViewManager::getCommaSeparatedString(longLongValueOf(request["mission_score"]));
    // The values go in by position: name, scene title, score. Text 9 must keep its markers in that
    // order.
    return Value::dictionary(
        { { "message",
              fillCellFormat(cellText(9), { userNameLabel->text(), shownMissionTitle(server(), request), score }) },
            { "title", cellText(8) }, { "profile_index", Value::integer(rowIndex) },
            { "additional_text", cellText(10) } });
}

std::string SocialCellView::cellText(int key)
{
    return BasePanel::panelText(key, kTextPanel);
}

// Construction and loading are separate steps: the constructor registers the outlets and actions,
// and only then does load() read the layout that refers to them. The row has to be owned by a
// shared pointer, because the button handlers call shared_from_this().
std::shared_ptr<SocialCellView> SocialCellView::create(std::weak_ptr<ViewManager> views)
{
    auto cell = std::make_shared<SocialCellView>(std::move(views));
    if (!cell->load())
        return nullptr;
    return cell;
}

SocialCellView::SocialCellView(std::weak_ptr<ViewManager> views)
    : TableViewCell(Style::Default, kReuseIdentifier)
    , m_views(std::move(views))
{
    // These strings are the names under which the layout finds the members and handlers, so
    // renaming one here means renaming it in the layout too.
    outlet("userNameLabel", userNameLabel);
    outlet("levelLabel", levelLabel);
    outlet("buildingNameLabel", buildingNameLabel);
    outlet("scoreLabel", scoreLabel);
    outlet("hintEnergyLabel", hintEnergyLabel);
    outlet("giftButtonLabel", giftButtonLabel);
    outlet("visitButtonLabel", visitButtonLabel);
    outlet("visitLabel", visitLabel);
    outlet("labelAccept", labelAccept);
    outlet("labelDeny", labelDeny);
    outlet("acceptButton", acceptButton);
    outlet("denyButton", denyButton);
    outlet("visitButton", visitButton);
    outlet("returnFavorButton", returnFavorButton);
    outlet("giftButton", giftButton);
    outlet("visitNeighborButton", visitNeighborButton);
    outlet("smallVisitButton", smallVisitButton);
    outlet("avatarImage", avatarImage);
    outlet("acceptImage", acceptImage);
    outlet("cancelImage", cancelImage);
    outlet("userPhoto", userPhoto);
    // The handlers capture the bare row and do not keep it alive. That is why the methods they
    // call which change lists or popups begin by taking a shared pointer to it.
    action("acceptButtonPressed:", [this](Control&) { acceptButtonPressed(); });
    action("denyButtonPressed:", [this](Control&) { denyButtonPressed(); });
    action("visitNeighborButtonPressed:", [this](Control&) { visitNeighborButtonPressed(); });
    action("giftButtonPressed:", [this](Control&) { giftButtonPressed(); });
    action("returnFavorButtonPressed:", [this](Control&) { returnFavorButtonPressed(); });
    action("playNowButtonPressed:", [this](Control&) { playNowButtonPressed(); });
    action("DeclineButtonPressed:", [this](Control&) { declineButtonPressed(); });
}

SocialCellView::~SocialCellView() = default;

bool SocialCellView::load()
{
    // Reports failure for a load error and also for a layout without views, since front() below
    // needs at least one.
    auto views = LayoutLoader::load(kLayoutName, *this);
    if (!views || views->empty()) {
        TRACE_LINE(kTraceErr, "the social row's layout did not load: {}", views ? "empty" : views.error());
        return false;
    }
    const auto& content = views->front();
    // The row takes its size from the layout's first view and starts at the origin; the table is
    // left to place it.
    setFrame({ 0, 0, content->frame().size.width, content->frame().size.height });
    setBackgroundColor(Color::clear());
    setSelectionStyle(SelectionStyle::None);
    contentView().addSubview(content);
    return true;
}

Value SocialCellView::requestData() const
{
    auto friends = FriendModel::sharedInstance();
    const std::vector<Value>* list = friends ? listOfCellType(*friends, cellType) : nullptr;
    // The sign is tested before the cast, because a negative index turned into an unsigned size
    // would become a very large number.
    if (!list || rowIndex < 0 || std::size_t(rowIndex) >= list->size())
        return Value();
    return (*list)[std::size_t(rowIndex)];
}

// Replaces the entry instead of editing it in place: the list is copied, the entry is deep-copied
// and marked, and the whole list goes back through the model's setter. Other holders of the old
// entry therefore do not see it change. Without a request at the index nothing is written.
void SocialCellView::setInProgress(int state)
{
    auto friends = FriendModel::sharedInstance();
    const std::vector<Value>* shown = friends ? listOfCellType(*friends, cellType) : nullptr;
    if (!shown || rowIndex < 0 || std::size_t(rowIndex) >= shown->size())
        return;
    auto list = *shown;
    Value& entry = list[std::size_t(rowIndex)];
    // An entry that is not a dictionary cannot take a key, so it is replaced by a new dictionary
    // that holds just the state.
    Value copy = entry.isKeyed() ? entry.deepCopy() : Value::dictionary();
    copy.set(RequestInboxVO::kInProgressKey, Value::integer(state));
    entry = std::move(copy);
    storeListOfCellType(cellType, std::move(list));
}

// ---- Filling

void SocialCellView::hideAllUIComponents()
{
    // Rows are reused, so whatever the last use showed has to be cleared before a configure step.
    // The avatar and the user's photo are in neither list and stay as they were.
    for (const auto& label : { userNameLabel, levelLabel, buildingNameLabel, scoreLabel, hintEnergyLabel })
        showCellPart(label, false);
    // The list type is spelled out because buttons, labels and images have different pointer
    // types, and all must convert to a view.
    for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>> { acceptButton, denyButton,
             labelAccept, labelDeny, visitButton, visitLabel, returnFavorButton, acceptImage, cancelImage, giftButton,
             giftButtonLabel, visitNeighborButton, visitButtonLabel, smallVisitButton })
        showCellPart(v, false);
}

// Leaves the accept and deny controls alone; setValueForIncomingInvitesAtRow decides on them from
// the request's progress.
void SocialCellView::configureIncomingInvitesUI()
{
    showCellPart(giftButton, false);
    showCellPart(giftButtonLabel, false);
    showCellPart(userNameLabel, true);
    showCellPart(levelLabel, true);
}

void SocialCellView::configureChallengesUI()
{
    for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>> {
             giftButton, giftButtonLabel, visitButton, visitLabel, visitNeighborButton, visitButtonLabel })
        showCellPart(v, false);
    for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>> {
             acceptButton, denyButton, labelAccept, labelDeny, userNameLabel, buildingNameLabel, scoreLabel })
        showCellPart(v, true);
}

// Shows a single answer button, moved to its own x position, with the gift's title in
// hintEnergyLabel. The fill step that follows may hide the button again if the gift was already
// answered.
void SocialCellView::configureGiftsUI()
{
    for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>> {
             giftButton, giftButtonLabel, visitButton, visitLabel, visitNeighborButton, visitButtonLabel, denyButton })
        showCellPart(v, false);
    showCellPart(acceptButton, true);
    showCellPart(labelAccept, true);
    moveAcceptX(acceptButton);
    moveAcceptX(labelAccept);
    showCellPart(userNameLabel, true);
    showCellPart(hintEnergyLabel, true);
    showCellPart(avatarImage, false);
    visitNeighborButton->setTitle(cellText(1));
    giftButton->setTitle(cellText(2));
    labelAccept->setText(cellText(4));
    labelDeny->setText(cellText(5));
}

void SocialCellView::configureMateriaGiftsUI()
{
    // Has to run first: it hides the avatar, which a material row then shows again.
    configureGiftsUI();
    showCellPart(labelDeny, false);
    showCellPart(avatarImage, true);
}

void SocialCellView::configureNeighborUI(bool hideGift)
{
    showCellPart(userNameLabel, true);
    showCellPart(levelLabel, true);
    showCellPart(visitNeighborButton, true);
    showCellPart(visitButtonLabel, true);
    showCellPart(giftButton, !hideGift);
    showCellPart(giftButtonLabel, !hideGift);
    visitNeighborButton->setTitle(cellText(1));
    giftButton->setTitle(cellText(2));
    levelLabel->setText(cellText(6));
    labelAccept->setText(cellText(4));
    labelDeny->setText(cellText(5));
}

// A sender that does not read as a user leaves the photo, the name and the previous social user
// untouched.
void SocialCellView::setProfilePicAndUserName(const Value& user)
{
    auto base = recordFrom<BaseUserVO>(user);
    if (!base) {
        TRACE_LINE(kTraceInfo, "{}", kNoMatch);
        return;
    }
    // Held in a member so that the social user lives on after this call, while its picture and
    // name are being fetched for the two views.
    socialUser = SocialUser::initWithBaseUser(base);
    socialUser->getProfilePicture(userPhoto);
    socialUser->getProfileName(userNameLabel);
}

// Experience arrives as text and is turned into a level by the game model; without a game the row
// shows level 1. The result is the level word, a space and the number.
void SocialCellView::setLevelFromXp(const std::string& xp)
{
    auto game = server().model<GameModel>();
    const int level = game ? game->calculateLevelWithXp(intValue(xp)) : 1;
    levelLabel->setText(fillCellFormat("%@ %@", { BasePanel::panelText(1, kLevelPanel), std::to_string(level) }));
}

// The progress state picks one of three looks. An unanswered request shows accept and deny, one
// whose answer is under way shows neither, and one that is done shows the visit button in their
// place.
void SocialCellView::setValueForIncomingInvitesAtRow(int row)
{
    rowIndex = row;
    const Value request = requestData();
    setProfilePicAndUserName(request["sender"]);
    if (auto sender = recordFrom<BaseUserVO>(request["sender"]))
        setLevelFromXp(sender->xp.value_or("0"));
    const int progress = intValueOf(request[RequestInboxVO::kInProgressKey]);
    if (progress == RequestInboxVO::kAnswerDone) {
        showCellPart(visitButton, true);
        showCellPart(visitLabel, true);
        hideAcceptDeny();
    } else {
        for (const std::shared_ptr<View>& v :
            std::initializer_list<std::shared_ptr<View>> { visitButton, visitLabel, giftButton, giftButtonLabel })
            showCellPart(v, false);
        // Reached only when the answer is not done, so this separates an answer on its way from a
        // request still waiting for one.
        const bool answerable = progress != RequestInboxVO::kAnswerSent;
        for (const std::shared_ptr<View>& v :
            std::initializer_list<std::shared_ptr<View>> { acceptButton, denyButton, labelAccept, labelDeny })
            showCellPart(v, answerable);
    }
    labelAccept->setText(cellText(4));
    labelDeny->setText(cellText(5));
    visitButton->setTitle(cellText(1));
    returnFavorButton->setTitle(cellText(3));
}

// The score and scene title are read from the request on each fill. The answer buttons go away
// once the state is kAnswerSent, which both the deny button and the confirmation popup write.
void SocialCellView::setValueForChallengesAtRow(int row)
{
    rowIndex = row;
    const Value request = requestData();
    setProfilePicAndUserName(request["sender"]);
    buildingNameLabel->setText(shownMissionTitle(server(), request));
    scoreLabel->setText(fillCellFormat(
        "%@ %@", { cellText(7), ViewManager::getCommaSeparatedString(longLongValueOf(request["mission_score"])) }));
    const bool answerable = intValueOf(request[RequestInboxVO::kInProgressKey]) != RequestInboxVO::kAnswerSent;
    for (const std::shared_ptr<View>& v :
        std::initializer_list<std::shared_ptr<View>> { acceptButton, denyButton, labelAccept, labelDeny })
        showCellPart(v, answerable);
    if (answerable) {
        labelAccept->setText(cellText(4));
        labelDeny->setText(cellText(5));
    }
}

void SocialCellView::setValueForMaterialGiftsAtRow(int row)
{
    rowIndex = row;
    const Value request = requestData();
    setProfilePicAndUserName(request["sender"]);
    if (auto game = server().model<GameModel>()) {
        auto decoration = game->getDecorationWithDid(intValueOf(request["material_id"]));
        if (auto title = decoration ? shownDecorationTitle(game, *decoration) : std::nullopt)
            hintEnergyLabel->setText(*title);
    }
    if (intValueOf(request[RequestInboxVO::kInProgressKey]) == RequestInboxVO::kAnswerSent) {
        hideAcceptDeny();
    } else {
        showCellPart(acceptButton, true);
        showCellPart(labelAccept, true);
    }
}

// The gift type decides where the title is looked up: type 1 in the friend model's gift
// decorations, type 5 among the game's decorations, and other types in the normal gifts. The loops
// do not stop at a match, so with duplicate ids the last one wins.
std::string SocialCellView::giftTitle(ServerSession& server, const Value& request)
{
    const int giftId = intValueOf(request["gift_id"]);
    const int type = intValueOf(request["gift_type"]);
    std::optional<std::string> title;
    auto friends = FriendModel::sharedInstance();
    if (type == 1) {
        for (const Value& decoration : friends->giftDecorationsList())
            if (intValueOf(decoration["did"]) == giftId) {
                auto game = server.model<GameModel>();
                const std::string name = stringValueOf(decoration["name"]);
                // The edition's title is looked up by name; an unnamed decoration or an unknown
                // name falls back to the title in the list.
                auto shown = game && !name.empty() ? game->getTitleOfDecoration(name) : std::nullopt;
                title = shown ? *shown : stringValueOf(decoration["title"]);
            }
    } else if (type == 5) {
        auto game = server.model<GameModel>();
        auto decoration = game ? game->getDecorationWithDid(giftId) : nullptr;
        if (decoration)
            title = shownDecorationTitle(game, *decoration);
    } else {
        for (const Value& gift : friends->giftNormalGiftsList())
            if (!gift.isNullish() && intValueOf(gift["gift_id"]) == giftId)
                title = GiftTileView::editionTitle(stringValueOf(gift["name"]), stringValueOf(gift["title"]));
    }
    if (!title)
        return {};
    // Only titles that begin with "Energy +" are reworded. "Energy +5" keeps its " +5" and gets
    // the panel's own word in place of "Energy".
    if (hasPrefix(*title, "Energy +"))
        return replaceAll(*title, "Energy", BasePanel::panelText(4, kGiftTilePanel));
    return *title;
}

void SocialCellView::setValueForGiftsAtRow(int row)
{
    rowIndex = row;
    const Value request = requestData();
    setProfilePicAndUserName(request["sender"]);
    if (std::string title = giftTitle(server(), request); !title.empty())
        hintEnergyLabel->setText(title);
    const int progress = intValueOf(request[RequestInboxVO::kInProgressKey]);
    // Both states mean the player has already responded, so neither offers the accept button
    // again.
    const bool answered = progress == RequestInboxVO::kAnswerSent || progress == RequestInboxVO::kAnswerDone;
    showCellPart(acceptButton, !answered);
    showCellPart(labelAccept, !answered);
    // A favour can be returned only after the server has completed the answer and the request
    // allows it. Merely having sent the answer is not enough.
    if (progress == RequestInboxVO::kAnswerDone && boolValueOf(request["canReturnFavor"])) {
        hideAcceptDeny();
        showCellPart(returnFavorButton, true);
        returnFavorButton->setTitle(cellText(3));
    }
}

// A null neighbour clears the stored one, so the gift and visit handlers find no user id, but the
// views keep what they showed.
void SocialCellView::setNeighborData(const std::shared_ptr<NeighborVO>& neighbour)
{
    nbrData = neighbour;
    if (!neighbour)
        return;
    // The first name is shown straight away; getProfileName below may then replace it with the
    // name from the social network.
    userNameLabel->setText(neighbour->firstName);
    setLevelFromXp(neighbour->xp.value_or("0"));
    socialUser = SocialUser::initWithBaseUser(neighbour);
    socialUser->getProfilePicture(userPhoto);
    socialUser->getProfileName(userNameLabel);
}

// ---- Actions

void SocialCellView::hideAcceptDeny()
{
    for (const std::shared_ptr<View>& v :
        std::initializer_list<std::shared_ptr<View>> { acceptButton, denyButton, labelAccept, labelDeny })
        showCellPart(v, false);
}

// A challenge is not answered here: it opens a confirmation, and onButtonClick sends the answer if
// the player agrees. The other kinds are marked as sent, passed to the social manager and stripped
// of their buttons at once.
void SocialCellView::acceptButtonPressed()
{
    auto keep = shared_from_this();
    const Value request = requestData();
    if (messageState == kChallengeMessage) {
        if (auto views = m_views.lock())
            SocialPopups::showChallengePopupWithParams(
                *views, challengeParams(), std::dynamic_pointer_cast<SocialCellView>(keep));
        return;
    }
    // Marked before the request goes out, so that if the row is filled again in the meantime it
    // does not offer the same answer twice.
    setInProgress(RequestInboxVO::kAnswerSent);
    const std::string id = std::to_string(intValueOf(request["request_id"]));
    int kind = 0;
    switch (messageState) {
    case kGiftMessage: kind = SocialManager::kGiftAccepted; break;
    case kNeighbourMessage: kind = SocialManager::kNeighbourAccepted; break;
    case kMaterialMessage: kind = SocialManager::kMaterialAnswered; break;
    default: break;
    }
    // A message state without a case above leaves the kind at 0, and then no answer is sent.
    if (kind)
        SocialManager::sharedInstance()->acceptFriendRequest(id, kind);
    hideAcceptDeny();
}

// Serves the challenge confirmation. Left and close only dismiss it, right dismisses it and
// accepts, and other button ids are ignored.
void SocialCellView::onButtonClick(Control*, int buttonId, GenericPopUp& popup)
{
    // Keeps the row alive to the end of the handler, even if closing the popup gives up the last
    // other reference to it.
    auto keep = shared_from_this();
    if (buttonId == kLeftButtonId || buttonId == kCloseButtonId) {
        popup.close();
        return;
    }
    if (buttonId != kRightButtonId)
        return;
    popup.close();
    if (messageState != kChallengeMessage)
        return;
    const Value request = requestData();
    setInProgress(RequestInboxVO::kAnswerSent);
    hideAcceptDeny();
    SocialManager::sharedInstance()->acceptFriendRequest(
        std::to_string(intValueOf(request["request_id"])), SocialManager::kChallengeAccepted);
}

// Only neighbour requests and challenges have a refusal to send to the server. For another message
// state the mark stays in the local list and the buttons are hidden.
void SocialCellView::denyButtonPressed()
{
    auto keep = shared_from_this();
    const Value request = requestData();
    setInProgress(RequestInboxVO::kAnswerSent);
    const std::string id = std::to_string(intValueOf(request["request_id"]));
    if (messageState == kNeighbourMessage)
        SocialManager::sharedInstance()->ignoreFriendRequest(id, SocialManager::kNeighbourIgnored);
    else if (messageState == kChallengeMessage)
        SocialManager::sharedInstance()->ignoreFriendRequest(id, SocialManager::kChallengeIgnored);
    hideAcceptDeny();
}

void SocialCellView::visitNeighborButtonPressed()
{
    auto keep = shared_from_this();
    playSound(sounds::kButtonClickYes);
    std::string uid, garden;
    // A neighbour row has no request behind it, so the id and garden name come from nbrData;
    // request rows take them from the sender.
    if (cellType == kNeighbour) {
        if (nbrData) {
            uid = nbrData->userId.value_or("");
            garden = nbrData->garden_name.value_or("");
        }
    } else {
        const Value request = requestData();
        uid = cellSenderUserId(request);
        garden = cellSenderGardenName(request);
    }
    auto popup = socialPopUp();
    // Must be read before the popup closes, since it depends on which tab button is lit at that
    // moment.
    const bool fromMessages = popup && popup->btnMessageBase && popup->btnMessageBase->isHighlighted();
    const int source = fromMessages ? kFromMessages : kFromElsewhere;
    // Closing lets go of the table that holds this row: only the values taken above are used.
    if (popup)
        popup->close();
    SocialManager::sharedInstance()->visitFriendGardenwithId(uid, garden, source);
    TrackerWrapper::sharedInstance().trackGameActionWithContext(
        kTrackContext, "visit_friend", true, std::nullopt, true);
}

void SocialCellView::giftButtonPressed()
{
    auto keep = shared_from_this();
    playSound(sounds::kButtonClickYes);
    const std::string uid = nbrData ? nbrData->userId.value_or("") : std::string();
    // The gifts tab is opened before the notification is posted, so a view created by the switch
    // is already there to hear which user to select.
    if (auto popup = socialPopUp())
        popup->setHighlight(SocialPopUp::kGiftsTab);
    NotificationCenter::defaultCenter().post(
        AllNeighborsView::kSetSpecificUserSelected, nullptr, Value::dictionary({ { "uid", uid } }));
    TrackerWrapper::sharedInstance().trackGameActionWithContext(kTrackContext, "gift_friend", true, std::nullopt, true);
}

void SocialCellView::returnFavorButtonPressed()
{
    auto keep = shared_from_this();
    const Value request = requestData();
    // Read before the gift is erased, because afterwards the same index would belong to the next
    // gift.
    const std::string uid = cellSenderUserId(request);
    auto friends = FriendModel::sharedInstance();
    auto gifts = friends->giftsList();
    if (rowIndex >= 0 && std::size_t(rowIndex) < gifts.size())
        gifts.erase(gifts.begin() + rowIndex);
    // Points the row one past the end, so requestData() finds nothing instead of a neighbouring
    // gift. With three gifts and row 1, the erase leaves two; index 1 would now be the former
    // third gift, while 2 is out of range.
    rowIndex = int(gifts.size());
    friends->setGiftsList(std::move(gifts));
    if (auto popup = socialPopUp())
        popup->setHighlight(SocialPopUp::kGiftsTab);
    NotificationCenter::defaultCenter().post(
        AllNeighborsView::kSetSpecificUserSelected, nullptr, Value::dictionary({ { "uid", uid } }));
}

// Works on the challenge given through updateData, not on the friend model's lists, and does
// nothing when none was set.
void SocialCellView::playNowButtonPressed()
{
    if (challengeVO)
        ChallengeManager::sharedInstance()->acceptChallenge(std::to_string(challengeVO->challengeID));
}

void SocialCellView::declineButtonPressed()
{
    if (challengeVO)
        ChallengeManager::sharedInstance()->declineChallenge(std::to_string(challengeVO->challengeID));
}

} // namespace tessaly
