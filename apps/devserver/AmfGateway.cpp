/*
 * Turns a client's remoting packet into calls, answers each call, and encodes the replies. A call
 * first has the player's state brought up to date, then goes to the state handlers; a null answer
 * from them means the content's reply fixture answers instead, sometimes with the player's totals
 * worked in. Player, quests, social circle and inbox are each seeded from fixtures the first time
 * they are needed, so handlers make sure of the seed before they read. Unknown commands, promotion
 * clicks and paid rewards are kept in members, each behind its own mutex.
 */
#include "AmfGateway.h"

#include "ContentLayout.h"
#include "ReplyEnvelope.h"
#include "foundation/FileUtils.h"
#include "foundation/JsonField.h"
#include "foundation/StringUtils.h"
#include "server/ServerCommands.h"
#include "server/WireKinds.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include <nlohmann/json.hpp>

namespace tessaly::devserver {

namespace {

constexpr const char* kEndsInDays = "ends_in_days";

// The content's chapter offers that say "ends_in_days" end that many days after this server's
// clock, so that a player always meets a running offer with a real end.
void datedOffers(Value& stories, std::int64_t serverTime)
{
    // Stories that are not a keyed record are left as they are, and so is a list that is missing
    // or is no array.
    if (!stories.isKeyed())
        return;
    for (const char* list : { "featured_stories", "crystal_stories" }) {
        const Value* offers = stories.find(list);
        if (!offers || !offers->isArray())
            continue;
        // The loop works on a copy of each Value, so the edits reach the list only because copies
        // of a keyed Value share the record they hold. A caller that must not change the content
        // passes stories made from a deep copy.
        for (Value offer : offers->items()) {
            // An offer without the day count keeps whatever end it already states.
            const Value* days = offer.isKeyed() ? offer.find(kEndsInDays) : nullptr;
            if (!days)
                continue;
            // The end is written as text, in seconds: at server time 1000000 an offer of 2 days
            // ends at 1000000 + 2 * 86400 = "1172800". The count is read through a pointer into
            // the offer, so it has to be read before the offer is changed.
            offer.set("end_date", std::to_string(serverTime + longLongValueOf(*days) * 86400));
            offer.remove(kEndsInDays);
        }
    }
}

// Counted in characters, not bytes: fifteen characters of three bytes each make 45 bytes and still
// pass.
constexpr std::size_t kLongestPlayId = 15;
// The objectives the server counts: a mission played (its save), a decoration bought.
constexpr std::string_view kMissionPlayedAction = wireText(QuestAction::MissionPlayed);
// Both action texts are handed to the quest counter as they stand, so they come from the wire
// names and not from literals repeated here.
constexpr std::string_view kItemBoughtAction = wireText(QuestAction::ItemBought);
constexpr std::string_view kBoughtBuildingKind = wireText(PurchaseKind::Building);

// The mission a scene save names, whether its arguments came keyed or in a one-element list.
std::string savedMission(const Value& arguments)
{
    // A list such as [{"scene_progress_vo": ...}] is unwrapped to its first element; a bare record
    // is read directly, and so is an empty list, which has no element to unwrap.
    const Value& keyed = arguments.isArray() && arguments.size() > 0 ? arguments.at(0) : arguments;
    return stringValueOf(keyed["scene_progress_vo"]["mid"]);
}

// A reply's members with the quest progress beside them, when there is one.
Value withQuestProgress(Value members, const Value& progress)
{
    // A refusal carries no quest progress: an errorVO that is present and not null leaves the
    // reply unchanged. An errorVO that is present but null counts as success.
    const Value* error = members.find("errorVO");
    if (!progress.isNullish() && members.isKeyed() && (!error || error->isNullish()))
        members.set("questVOs", progress);
    return members;
}

// Shorthand for a keyed Value written in place, which keeps nested replies readable.
Value members(std::initializer_list<Dictionary::Entry> entries)
{
    return Value(Dictionary(entries));
}

// The characters of well-formed UTF-8.
std::vector<char32_t> charactersOf(std::string_view text)
{
    // The text must have passed isValidUtf8 before, because the bytes after a lead byte are read
    // without a check against the end of the text.
    std::vector<char32_t> characters;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte alone tells how many bytes the character takes: below 0x80 one, below 0xe0
        // two, below 0xf0 three, otherwise four.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        // The shifted mask strips the length bits from the lead byte, and each further byte adds
        // six bits. For the bytes c3 a9 the length is 2 and the mask 0x1f, so c starts as 3 and
        // becomes 3 * 64 + 0x29 = 0xe9.
        char32_t c = length == 1 ? lead : lead & (0x7f >> length);
        for (std::size_t k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        characters.push_back(c);
        i += length;
    }
    return characters;
}

// Takes in the zero-width characters 0x200b and 0xfeff beside the spaces and line breaks, since an
// ID made of those alone would show as nothing.
bool isBlank(char32_t c)
{
    return c == ' ' || (c >= 0x09 && c <= 0x0d) || c == 0x85 || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200b)
        || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000 || c == 0xfeff;
}

// Control characters, and the marks that turn the direction of text, which make an ID show as
// another or not at all.
bool isControlOrDirection(char32_t c)
{
    // The ranges are the ASCII controls, 0x7f with the controls after it, and the direction marks,
    // embeddings and isolates. A tab is both blank and control, so an ID with a tab between
    // letters passes the blank test but is refused by this one.
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x061c || c == 0x200e || c == 0x200f
        || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

// Why a play ID cannot be had, or nothing: another player has to type it and find it, so it is
// 1 to 15 characters (not bytes) of UTF-8, not only blanks, and free of control and direction marks.
std::optional<std::string> playIdFault(const std::string& playId)
{
    // This check has to come first, because charactersOf relies on well-formed input.
    if (!isValidUtf8(playId))
        return "a play ID is text";
    const std::vector<char32_t> characters = charactersOf(playId);
    if (characters.empty() || characters.size() > kLongestPlayId)
        return "a play ID has 1 to 15 characters";
    // all_of holds for an empty range too, so the empty ID is turned away above with the message
    // about its length.
    if (std::all_of(characters.begin(), characters.end(), isBlank))
        return "a play ID is more than blanks";
    if (std::any_of(characters.begin(), characters.end(), isControlOrDirection))
        return "a play ID has no control or direction characters";
    // No value means the ID is acceptable in form; whether somebody already has it is asked by the
    // caller.
    return std::nullopt;
}

} // namespace

// Decided from the command's name alone, and a name that is not known counts as changing nothing.
bool AmfGateway::changesState(std::string_view command)
{
    const std::optional<ServerCommand> known = commandNamed(command);
    return known && isChange(*known);
}

AmfGateway::AmfGateway(const ContentFolder& content, PlayerState& state, StoreState& store)
    : m_content(content)
    , m_state(state)
    , m_store(store)
{
}

// Reads the whole packet or nothing: one failed check refuses the packet with its reason, and no
// call of it is carried out here.
Result<AmfRequest> AmfGateway::decodeRequest(std::span<const std::uint8_t> body)
{
    using Answer = Result<AmfRequest>;
    AmfDecodeOptions options;
    options.parserType = kParserTypeGeneric;
    auto packet = RemotingPacket::read(body, options);
    if (!packet)
        return Answer::failure("not a remoting packet: " + packet.error());
    // Only the two versions clients send; any other is a malformed packet.
    if (packet->version != 0 && packet->version != 3)
        return Answer::failure("unsupported remoting packet version " + std::to_string(packet->version));
    if (packet->bodies.empty())
        return Answer::failure("the remoting packet has no body");
    // A packet with exactly kMaxCallsPerRequest bodies still passes.
    if (packet->bodies.size() > kMaxCallsPerRequest)
        return Answer::failure("too many bodies in one packet");
    AmfRequest request;
    request.headers = std::move(packet->headers);
    // The calls keep the packet's order. Targets, values and response names are moved out, so the
    // packet's bodies must not be read after this loop. The last member of each call starts out
    // empty.
    for (RemotingBody& b : packet->bodies)
        request.calls.push_back({ std::move(b.target), std::move(b.value), std::move(b.response), {} });
    return request;
}

// The response name the client sent comes back with a suffix that selects its handler: "/1"
// becomes "/1/onResult" for a result and "/1/onStatus" for a status.
std::string AmfGateway::replyTarget(std::string_view response, bool status)
{
    return std::string(response) + (status ? "/onStatus" : "/onResult");
}

Result<std::vector<std::uint8_t>> AmfGateway::encodeReply(
    std::vector<RemotingBody> bodies, const std::optional<std::string>& clientVersions)
{
    RemotingPacket packet;
    // The reply is written as version 3 whichever of the two accepted versions the request had.
    packet.version = 3;
    if (clientVersions)
        packet.headers.push_back({ "ClientVersions", false, Value(*clientVersions) });
    packet.bodies = std::move(bodies);
    return packet.write();
}

// There are three outcomes: a value, a failure with a text when the fixture is broken, and a
// failure with an empty text when there is none. ensureSeeded and fixtureAnswer tell the last two
// apart by that empty text, so a new failure here needs a message of its own.
Result<Value> AmfGateway::fixture(std::string_view command, const Value& arguments) const
{
    auto found = m_content.replyFixture(command, arguments);
    if (!found)
        return Result<Value>::failure("broken reply fixture for " + std::string(command) + ": " + found.error());
    if (!*found)
        return Result<Value>::failure("");
    return std::move(**found);
}

Result<Value> AmfGateway::fixture(ServerCommand command) const
{
    // For content a handler needs as background data, whatever arguments the running call has.
    return fixture(commandName(command));
}

// Cheap to call again, because a seeded state returns at once. When the bootstrap fixture cannot
// be read nothing is seeded, so a later call tries again.
Status AmfGateway::ensureSeeded()
{
    if (m_state.isSeeded())
        return {};
    auto bootstrap = fixture(ServerCommand::BootstrapLoad);
    if (!bootstrap)
        return Status::failure("the player's state starts from the bootstrap.load fixture, which is "
            + (bootstrap.error().empty() ? std::string("missing") : bootstrap.error()));
    return m_state.seed((*bootstrap)["dataVO"]);
}

void AmfGateway::ensureQuestsSeeded()
{
    if (m_state.hasQuests())
        return;
    // Without a quest fixture the state is seeded with an empty list instead of failing, so quest
    // counting goes on with no quests.
    auto quests = fixture(ServerCommand::QuestGetAllAvailableQuests);
    m_state.seedQuests(quests ? (*quests)["dataVO"] : Value::array());
}

// A missing and a broken friends fixture both give false, and the caller decides what that means:
// the friends list falls back to the content's reply, social commands and gifts are refused, and
// the neighbour count is 0.
bool AmfGateway::ensureSocialSeeded()
{
    if (m_social.isSeeded())
        return true;
    auto friends = fixture(ServerCommand::FriendsGetAllFriends);
    if (!friends)
        return false;
    // The circle takes the whole reply, unlike the player and the quests, which take only its
    // dataVO.
    m_social.seed(*friends);
    return true;
}

std::int64_t AmfGateway::neighbourCount()
{
    // Counted as the client counts them: the friends reply's neighbour list holds the player too.
    return ensureSocialSeeded() ? m_social.neighbourCount() : 0;
}

// Turns one receipt into gold. The store looks the receipt up and calls pay with the product it
// stands for; pay checks the product and puts the gold into the player's purse, and its result
// tells the store whether the payment went through.
Value AmfGateway::credit(const Value& arguments)
{
    const Value& receipt = arguments.isArray() ? arguments.at(0) : Value();
    if (!receipt.isString())
        return ReplyEnvelope::refusal(kBadArguments, "the credit takes one receipt");
    std::string product;
    // Only a product of the catalogue is paid, and only the gold its name states.
    const std::set<std::string> catalogue = StoreState::catalogue(m_content);
    // This is the reason given unless pay gets as far as the purse and the purse cannot take the
    // gold, which replaces the text.
    std::string refusal = "the receipt's product pays no gold";
    // The catalogue and the product's gold are checked before creditGold, so a refused product
    // leaves the purse untouched.
    const auto pay = [&](const std::string& paid) {
        const std::optional<std::int64_t> gold = StoreState::goldOf(paid);
        if (!catalogue.contains(paid) || !gold)
            return false;
        if (m_state.creditGold(*gold))
            return true;
        // The product pays; the purse cannot hold it (until gold is spent).
        refusal = "the credit of " + std::to_string(*gold) + " gold would take the gold past "
            + std::to_string(std::numeric_limits<std::int32_t>::max());
        return false;
    };
    switch (m_store.credit(receipt.asString(), product, pay)) {
    case StoreState::Credit::Unknown: return ReplyEnvelope::refusal(kUnknownItem, "unknown receipt");
    case StoreState::Credit::Refused: return ReplyEnvelope::refusal(kBadArguments, refusal);
    // A receipt credited earlier is answered like a new one, with the gold the player has now, so
    // a client that sends its receipt again gets a success and no second payment.
    case StoreState::Credit::Credited:
    case StoreState::Credit::AlreadyCredited: break;
    }
    return members({ { "dataVO", members({ { "real_cash", Value::integer(m_state.realCash()) } }) } });
}

std::vector<std::string> AmfGateway::unknownCommands() const
{
    // The list is copied out under the lock, since calls answered at the same time may be adding
    // to it.
    std::lock_guard lock(m_unknownMutex);
    return m_unknownCommands;
}

void AmfGateway::clearUnknownCommands()
{
    std::lock_guard lock(m_unknownMutex);
    m_unknownCommands.clear();
}

// The steps depend on their order: seeding, then regained energy and the garden's name, then the
// state's handlers, and the fixtures last. A handler therefore sees the energy as of serverTime.
Value AmfGateway::answer(const AmfCall& call, std::int64_t serverTime)
{
    const std::optional<ServerCommand> known = commandNamed(call.command);
    // Only the commands that need a player fail here when the seed fails; the others go on without
    // one.
    if (known && seedsPlayerFirst(*known)) {
        if (Status seeded = ensureSeeded(); !seeded)
            return ReplyEnvelope::wrap(ReplyEnvelope::refusal(kServerFault, seeded.error()), serverTime);
    }
    // The energy regained since the last call counts before the call looks at the player.
    m_state.regainEnergy(serverTime);
    // A new player's garden takes its name in the edition it is first played in.
    m_state.nameNewGarden(call.locale);
    if (known) {
        // Null is the sign that the state has no answer of its own, not an answer to send.
        if (Value reply = stateAnswer(*known, call, serverTime); !reply.isNullish())
            return reply;
    }
    return fixtureAnswer(known, call, serverTime);
}

// Gives a wrapped reply, or null to let the content's fixture answer. Some cases change the state
// and still return null, so null does not mean that nothing happened.
Value AmfGateway::stateAnswer(ServerCommand command, const AmfCall& call, std::int64_t serverTime)
{
    // There is no default label, so a compiler that checks switches over enums can point out a
    // command that was added without a case.
    switch (command) {
    case ServerCommand::SceneProgressStore:
    case ServerCommand::SceneProgressEnd:
    case ServerCommand::SceneProgressAbortScene:
        // A save or an abort ends the play a start began: it is no longer offered as unfinished.
        m_state.endScenePlay();
        return {};
    case ServerCommand::StartSceneLoadBlitz:
        // The neighbour whose blitz round is loaded owns the play its start begins.
        if (ensureSeeded())
            m_state.noteBlitzLoad(call.arguments);
        return {};
    case ServerCommand::SceneProgressUpdateHintUsed:
        // A hint tool used in a scene is gone from the player's stock, as from the scene's bar.
        if (ensureSeeded())
            m_state.useHintTools(call.arguments);
        return {};
    case ServerCommand::ShopBuyItems: return ReplyEnvelope::wrap(buy(call.arguments, serverTime), serverTime);
    case ServerCommand::CreditAppStorePurchase: return ReplyEnvelope::wrap(credit(call.arguments), serverTime);
    case ServerCommand::UserUseEnergyCans:
        return ReplyEnvelope::wrap(m_state.useEnergyCans(call.arguments), serverTime);
    case ServerCommand::NewspaperUpdateDailyBonusCount: {
        // The daily bonus rules belong to the newspaper's content, so they are read from its
        // fixture and passed to the state; without the fixture the state gets a null.
        auto newspaper = fixture(ServerCommand::NewspaperGetNewsPaperData);
        return ReplyEnvelope::wrap(m_state.updateDailyBonusCount(call.arguments, serverTime,
                                       newspaper ? (*newspaper)["dataVO"]["daily_bonus"] : Value()),
            serverTime);
    }
    case ServerCommand::UserGetNonPlaceableInventory:
        return ReplyEnvelope::wrap(m_state.nonplaceableInventory(), serverTime);
    case ServerCommand::MuseumUpgradeStage: {
        // As with the daily bonus, what a stage requires comes from the content and the state
        // applies it.
        auto materials = fixture(ServerCommand::MuseumGetMaterials);
        return ReplyEnvelope::wrap(
            m_state.upgradeStage(call.arguments, materials ? (*materials)["dataVO"]["upgrade_reqs"] : Value()),
            serverTime);
    }
    case ServerCommand::StartSceneStart: return startScene(call, serverTime);
    case ServerCommand::QuestGetAllAvailableQuests:
        // The quests are seeded before they are listed or collected, because the bootstrap seed is
        // a separate one.
        ensureQuestsSeeded();
        return ReplyEnvelope::wrap(m_state.quests(), serverTime);
    case ServerCommand::QuestCollect:
        ensureQuestsSeeded();
        return ReplyEnvelope::wrap(m_state.collectQuest(call.arguments), serverTime);
    case ServerCommand::ShopSellItem: return ReplyEnvelope::wrap(m_state.sell(call.arguments), serverTime);
    case ServerCommand::UserSetGardenInfo:
        return ReplyEnvelope::wrap(m_state.setGardenInfo(call.arguments), serverTime);
    case ServerCommand::UserUpdateTutorialStage:
        return ReplyEnvelope::wrap(m_state.updateTutorialStage(call.arguments), serverTime);
    case ServerCommand::MuseumGetDecorations: return ReplyEnvelope::wrap(m_state.decorations(), serverTime);
    case ServerCommand::MuseumDecorate: return ReplyEnvelope::wrap(m_state.decorate(call.arguments), serverTime);
    case ServerCommand::MuseumUpgradeDecoration:
        // Wonders take the neighbour count as an input, and asking for it may seed the social
        // circle on the way.
        return ReplyEnvelope::wrap(m_state.upgradeDecoration(call.arguments, serverTime, neighbourCount()), serverTime);
    case ServerCommand::MuseumInstantFinishWonder:
        return ReplyEnvelope::wrap(m_state.instantFinishWonder(call.arguments, neighbourCount()), serverTime);
    // The circle's own list answers here, so changes made to it since the seed are what the client
    // sees.
    case ServerCommand::FriendsGetAllFriends:
        // Without a friends fixture the content's reply, if any, answers.
        if (!ensureSocialSeeded())
            return {};
        return ReplyEnvelope::wrap(m_social.reply(), serverTime);
    case ServerCommand::RequestsGet:
    case ServerCommand::RequestsAccept:
    case ServerCommand::RequestsIgnore:
    case ServerCommand::RequestsSend:
    case ServerCommand::RequestsSendWithPlayId:
    case ServerCommand::ChallengesGet:
    case ServerCommand::ChallengesSend:
    case ServerCommand::ChallengesAccept:
    case ServerCommand::ChallengesDecline:
    case ServerCommand::MuseumLoad:
    case ServerCommand::UserLikedAGarden:
    case ServerCommand::UserGetAppFriends:
    case ServerCommand::UserSetPlayID:
    case ServerCommand::UserSetNetwork:
    case ServerCommand::UserCollectReward:
    case ServerCommand::UserSetSecondaryNetwork:
    case ServerCommand::UserGetCommunityOnNetwork:
    case ServerCommand::UserMapSecondarySNUser:
    case ServerCommand::UserGetAppFriendsOnSecondarySN: {
        Value social = socialAnswer(command, call, serverTime);
        // A null is passed on unwrapped, so that answer() still recognises it and turns to the
        // fixture. The promotion and newspaper cases below do the same.
        return social.isNullish() ? Value() : ReplyEnvelope::wrap(social, serverTime);
    }
    case ServerCommand::RequestsAskForMaterial:
        return ReplyEnvelope::wrap(m_social.askForMaterial(call.arguments, serverTime), serverTime);
    case ServerCommand::GiftSend: return ReplyEnvelope::wrap(sendGift(call.arguments, serverTime), serverTime);
    case ServerCommand::UserGetABTestValues:
    case ServerCommand::XPromoGetOffers:
    case ServerCommand::XPromoClick: {
        Value promotion = promotionAnswer(command, call);
        return promotion.isNullish() ? Value() : ReplyEnvelope::wrap(promotion, serverTime);
    }
    case ServerCommand::NewspaperGetNewsPaperData: {
        Value newsPaper = newsPaperAnswer(call);
        return newsPaper.isNullish() ? Value() : ReplyEnvelope::wrap(newsPaper, serverTime);
    }
    // Answered from the content's reply fixture, with the player's state worked in where
    // fixtureAnswer says.
    case ServerCommand::ServiceMetaGetMetaData:
    case ServerCommand::ServiceMetaCoreGetMetaData:
    case ServerCommand::ErrorLogClientError:
    case ServerCommand::BootstrapLoad:
    case ServerCommand::UserGetVO:
    case ServerCommand::UserRegisterDeviceToken:
    case ServerCommand::StoriesGetStories:
    case ServerCommand::MuseumGetMaterials:
    case ServerCommand::StartSceneLoad:
    case ServerCommand::StartSceneCheatLoad:
    case ServerCommand::QuestCheatTriggerQuest:
    case ServerCommand::QuestCheatTriggerQuestV2:
    case ServerCommand::QuestMockQuestData:
    case ServerCommand::FriendsGetScoresForMission:
    case ServerCommand::GiftGetAllGifts: return {};
    }
    // Reached only by a value outside the cases above; null hands it to the fixtures like any
    // command without a state answer.
    return {};
}

// Picks the handler by the kind of purchase, and the first test that fits wins. The special kinds
// return at once, so only the general purchase at the end can count towards a quest.
Value AmfGateway::buy(const Value& arguments, std::int64_t serverTime)
{
    if (PlayerState::isCrystalChapter(arguments)) {
        // The stories record is read afresh for each such purchase and passed along; without the
        // fixture the state gets a null and decides by itself.
        auto stories = fixture(ServerCommand::StoriesGetStories);
        return m_state.buyCrystalChapter(arguments, stories ? (*stories)["dataVO"] : Value());
    }
    if (PlayerState::isUnlockKind(arguments)) {
        auto stories = fixture(ServerCommand::StoriesGetStories);
        return m_state.buyUnlock(arguments, stories ? (*stories)["dataVO"] : Value());
    }
    if (PlayerState::isMaterialKind(arguments))
        return m_state.buyMaterial(arguments);
    Value bought = m_state.buy(arguments, serverTime, neighbourCount());
    // Only a building that was really bought counts for the quests: the first argument must name
    // that kind and the reply must hold no error. The second argument names the item.
    if (arguments.isArray() && stringValueOf(arguments.at(0)) == kBoughtBuildingKind
        && (!bought.find("errorVO") || bought["errorVO"].isNullish())) {
        ensureQuestsSeeded();
        // The count changes the state first, its progress is then laid beside the purchase's
        // reply, and withCurrentTotals comes last so that the totals are those after the count.
        bought = m_state.withCurrentTotals(withQuestProgress(
            std::move(bought), m_state.countQuestAction(kItemBoughtAction, stringValueOf(arguments.at(1)))));
    }
    return bought;
}

Value AmfGateway::startScene(const AmfCall& call, std::int64_t serverTime)
{
    // No client starts a scene the player has not unlocked or lacks the energy for (without a
    // player record, a test's own content, there is nothing to check against). A start the player
    // may make takes the mission's energy; the reply's progress record brings the client the energy
    // left. Null when the content's reply answers as it is.
    if (!ensureSeeded())
        return {};
    // The stories record goes into both the check and the start below, so the two judge the
    // mission by the same content.
    auto stories = fixture(ServerCommand::StoriesGetStories);
    const Value storiesRecord = stories ? (*stories)["dataVO"] : Value();
    auto canned = fixture(call.command, call.arguments);
    // With no keyed fixture there is no reply to send for a start, so the play is only checked and
    // nothing is taken from the player. Unless the check refuses it, null leads on to
    // fixtureAnswer.
    if (!canned || !(*canned).isKeyed()) {
        Value refusal = m_state.sceneStartRefusal(call.arguments, storiesRecord);
        if (!refusal.isNullish())
            return ReplyEnvelope::wrap(refusal, serverTime);
        return {};
    }
    // This call both checks and takes, so it must run once per start. A refusal comes back as a
    // record with an errorVO and is sent as it is.
    Value started = m_state.startScene(call.arguments, storiesRecord);
    const Value* error = started.isKeyed() ? started.find("errorVO") : nullptr;
    if (error && !error->isNullish())
        return ReplyEnvelope::wrap(started, serverTime);
    // The additions below go into a copy, which keeps them out of the value the content handed
    // over.
    Value reply = canned->deepCopy();
    // The start's quest progress is merged into the fixture's reply; withQuestProgress drops it
    // when it is null or the fixture itself holds an error.
    if (const Value* progress = started.isKeyed() ? started.find("questVOs") : nullptr)
        reply = withQuestProgress(std::move(reply), *progress);
    // The crystals the start took: the client's count follows the server's.
    if (const Value* payload = started.isKeyed() ? started.find("payload") : nullptr; payload && reply.isKeyed())
        reply.set("payload", *payload);
    return ReplyEnvelope::wrap(reply, serverTime);
}

// The order of the branches matters: a broken fixture is reported first, user.getVO is answered
// even without a fixture, then a missing fixture ends the call, and every branch after that may
// rely on having one.
Value AmfGateway::fixtureAnswer(std::optional<ServerCommand> known, const AmfCall& call, std::int64_t serverTime)
{
    const std::string& command = call.command;
    auto canned = fixture(command, call.arguments);
    // The text is empty when there is simply no fixture, which is dealt with further down; a
    // broken one is a server fault and is not listed as an unknown command.
    if (!canned && !canned.error().empty())
        return ReplyEnvelope::wrap(ReplyEnvelope::refusal(kServerFault, canned.error()), serverTime);
    if (known == ServerCommand::StoriesGetStories && canned && (*canned)["dataVO"].isKeyed()) {
        Value reply = canned->deepCopy();
        // The player's view of the stories is made first, then the best scores are added, and the
        // offers are dated last on that same record before it goes back into the reply.
        Value stories = m_state.withBestScores(m_state.storiesFor(reply["dataVO"]));
        datedOffers(stories, serverTime);
        reply.set("dataVO", stories);
        return ReplyEnvelope::wrap(reply, serverTime);
    }
    if (known == ServerCommand::UserGetVO) {
        Value reply = canned ? canned->deepCopy() : members({});
        // Other members of the fixture's payload are kept and only "user" is replaced. Without a
        // fixture the payload starts out empty.
        Value payload = reply["payload"].isKeyed() ? reply["payload"] : members({});
        payload.set("user", m_state.user());
        reply.set("payload", payload);
        return ReplyEnvelope::wrap(reply, serverTime);
    }
    // A known command without a fixture ends up here too, and each such call adds an entry, so a
    // command asked twice is listed twice. The lock covers only the list and is released before
    // the reply is built.
    if (!canned) {
        {
            std::lock_guard lock(m_unknownMutex);
            m_unknownCommands.push_back(command);
        }
        return ReplyEnvelope::wrap(ReplyEnvelope::refusal(kUnknownCommand, "unknown command " + command), serverTime);
    }
    // ensureSeeded stands last in the condition, so the seed is tried only for these saves with a
    // keyed record. If it fails, the fixture's reply goes out unchanged at the end of the method.
    if ((known == ServerCommand::SceneProgressStore || known == ServerCommand::SceneProgressEnd)
        && (*canned)["dataVO"].isKeyed() && ensureSeeded()) {
        // The garden shows what the play earned: totals from the player's state.
        Value reply = canned->deepCopy();
        reply.set("dataVO", m_state.addSceneRewards((*canned)["dataVO"]));
        if (known == ServerCommand::SceneProgressStore) {
            // The play is scored from its finds, as the client counted them.
            auto stories = fixture(ServerCommand::StoriesGetStories);
            // Scoring works on the record that already holds the rewards, so the two steps cannot
            // be swapped. Only a store is scored and counted for quests; an end gets the rewards
            // alone.
            reply.set("dataVO",
                m_state.scoreScenePlay(reply["dataVO"], call.arguments, stories ? (*stories)["dataVO"] : Value()));
            ensureQuestsSeeded();
            reply = m_state.withCurrentTotals(withQuestProgress(
                std::move(reply), m_state.countQuestAction(kMissionPlayedAction, savedMission(call.arguments))));
        }
        return ReplyEnvelope::wrap(reply, serverTime);
    }
    if (known == ServerCommand::BootstrapLoad) {
        // The login is recorded before the record is built, so that the bootstrap reply can
        // reflect this login.
        m_state.recordLogin(serverTime);
        Value reply = canned->deepCopy();
        Value record = m_state.bootstrapRecord((*canned)["dataVO"]);
        // A named player of the content may have paid before.
        if (const Value payer = m_state.user()["isPayer"]; payer.isBool() && record.isKeyed())
            record.set("isPayer", payer);
        // Rewarded invitations paid so far count against the incentives' limits.
        if (record.isKeyed() && record["incentives"].isArray()) {
            // The limits are lowered in a new list of copies, so the fixture keeps its full
            // limits. Were they lowered in place, the next bootstrap could subtract the same
            // payments again.
            Value incentives = Value::array();
            for (const Value& entry : record["incentives"].items()) {
                Value copy = entry.deepCopy();
                std::lock_guard lock(m_rewardsMutex);
                // A limit of 5 with 2 invitations paid is sent as 3, and with 7 paid as 0, never
                // below. Incentives with nothing paid pass through unchanged.
                auto paid = m_rewardsPaid.find(stringValueOf(entry["event_name"]));
                if (paid != m_rewardsPaid.end() && copy.isKeyed())
                    copy.set("remaining_limit",
                        Value::integer(
                            std::max<std::int64_t>(0, longLongValueOf(entry["remaining_limit"]) - paid->second)));
                incentives.append(std::move(copy));
            }
            record.set("incentives", std::move(incentives));
        }
        reply.set("dataVO", record);
        return ReplyEnvelope::wrap(reply, serverTime);
    }
    // What no branch above claimed is sent exactly as the content has it.
    return ReplyEnvelope::wrap(*canned, serverTime);
}

Value AmfGateway::newsPaperAnswer(const AmfCall& call)
{
    // One keyed record naming the player, never a list.
    const Value& arguments = call.arguments;
    // The keyed test comes first, so the user id is looked up only in a record. A missing or empty
    // id is refused without asking the content.
    if (!arguments.isKeyed() || stringValueOf(arguments["user_id"]).empty())
        return ReplyEnvelope::refusal(kBadArguments, "newspaper.getNewsPaperData takes the record {\"user_id\"}");
    auto canned = fixture(call.command, arguments);
    // Null sends the call on to fixtureAnswer, which asks for the fixture again and tells a broken
    // one from a missing one.
    if (!canned)
        return {};
    return *canned;
}

Value AmfGateway::promotionAnswer(ServerCommand command, const AmfCall& call)
{
    if (command == ServerCommand::UserGetABTestValues) {
        // Without a player (a test's own content) the content's reply answers.
        if (!ensureSeeded())
            return {};
        // The client gets a plain boolean: only a stored true gives true, while a missing value or
        // one of another type gives false.
        const Value ads = m_state.user()["showFullScreenAd"];
        return members({ { "payload",
            Value::object("ABTestVO", Dictionary({ { "showFullScreenAd", Value(ads.isBool() && ads.asBool()) } })) } });
    }
    if (command == ServerCommand::XPromoGetOffers) {
        // Without an offers fixture the answer is an empty list, so the command is not listed as
        // unknown.
        auto canned = fixture(call.command, call.arguments);
        Value offers = Value::array();
        if (canned && (*canned)["payload"].isArray()) {
            for (const Value& offer : (*canned)["payload"].items()) {
                Value copy = offer.deepCopy();
                // Only a picture path that begins with a slash is put behind this server's base
                // address; a full address or an empty one stays as it is. The change is made in a
                // copy of the offer.
                const std::string picture = stringValueOf(copy["image_url"]);
                if (copy.isKeyed() && !picture.empty() && picture.front() == '/')
                    copy.set("image_url", Value(m_baseAddress + picture));
                offers.append(copy);
            }
        }
        return members({ { "payload", offers } });
    }
    if (command == ServerCommand::XPromoClick) {
        const Value& arguments = call.arguments;
        // Exactly one number is accepted, so a malformed call cannot add a game to the counts.
        const bool numbered = arguments.isArray() && arguments.size() == 1 && arguments.at(0).isNumber();
        if (!numbered)
            return ReplyEnvelope::refusal(kServerFault, "xpromo.click takes one game id");
        const std::int64_t game = arguments.at(0).asInt();
        std::int64_t count = 0;
        {
            std::lock_guard lock(m_promotionMutex);
            // A game not seen before starts at 0 in the map, so its first click answers 1. The
            // count is taken out under the lock and the reply is built after it.
            count = ++m_promotionClicks[game];
        }
        return members(
            { { "payload", members({ { "game_id", Value::integer(game) }, { "clicks", Value::integer(count) } }) } });
    }
    return {};
}

std::map<std::int64_t, std::int64_t> AmfGateway::promotionClicks() const
{
    // Copied out under the lock for the same reason as the unknown commands.
    std::lock_guard lock(m_promotionMutex);
    return m_promotionClicks;
}

// Commands are sorted by what they need: all need the social circle, the inbox commands go to
// inboxAnswer, sending requests and listing app friends work without a player record, and the rest
// come after the player's seed. A new command has to be placed on the right side of that seed.
Value AmfGateway::socialAnswer(ServerCommand command, const AmfCall& call, std::int64_t serverTime)
{
    using enum ServerCommand;
    const Value& arguments = call.arguments;
    // Accepting and ignoring a request are not in this set, because they have a second place to be
    // answered.
    const bool inbox = command == RequestsGet || command == ChallengesGet || command == ChallengesSend
        || command == ChallengesAccept || command == ChallengesDecline || command == MuseumLoad
        || command == UserLikedAGarden;
    if (!ensureSocialSeeded())
        return ReplyEnvelope::refusal(kServerFault, "the social circle starts from the friends.getAllFriends fixture");
    if (inbox || command == RequestsAccept || command == RequestsIgnore) {
        // A null for an accept or ignore means the inbox did not answer it, and the request is
        // then looked for among the circle's own.
        if (Value answered = inboxAnswer(command, call, serverTime); !answered.isNullish())
            return answered;
    }
    if (command == RequestsAccept || command == RequestsIgnore)
        return m_social.answerRequest(arguments, command == RequestsAccept);
    if (command == RequestsSend)
        return m_social.sendRequests(arguments);
    if (command == UserGetAppFriends)
        return appFriends(arguments);
    // From here on the branches read or change the player's record.
    if (Status seeded = ensureSeeded(); !seeded)
        return ReplyEnvelope::refusal(kServerFault, seeded.error());
    if (command == UserCollectReward)
        return collectReward(arguments);
    if (command == UserSetSecondaryNetwork)
        return setSecondaryNetwork(arguments);
    if (command == UserMapSecondarySNUser) {
        // [Facebook id, "facebook"]: the account is kept among the player's further networks.
        if (!arguments.isArray() || arguments.size() < 2 || stringValueOf(arguments.at(1)) != "facebook"
            || stringValueOf(arguments.at(0)).empty())
            return ReplyEnvelope::refusal(kBadArguments, "user.mapSecondarySNUser takes [id, \"facebook\"]");
        // The list is rebuilt without its old Facebook entry, so a new id replaces the former one
        // while other networks stay. The client says "facebook", but the entry is kept and matched
        // as "fbm".
        Value networks = Value::array();
        if (const Value known = m_state.user()["secondary_networks"]; known.isArray())
            for (const Value& entry : known.items())
                if (stringValueOf(entry["sn_type"]) != "fbm")
                    networks.append(entry.deepCopy());
        networks.append(Value::object(
            "SecondaryNetworkMappingVO", Dictionary({ { "sn_id", arguments.at(0) }, { "sn_type", Value("fbm") } })));
        m_state.setUserMembers({ { "secondary_networks", std::move(networks) } });
        return Value(Dictionary({ { "payload", Value(Dictionary({ { "success", true } })) } }));
    }
    if (command == UserGetAppFriendsOnSecondarySN) {
        // [ids, "facebook"]: the circle's players whose Facebook id was asked.
        const Value& asked = arguments.at(0);
        // Empty ids are skipped, since they would otherwise match a player whose own id reads as
        // empty. A player who is in both lists, or whose id was asked twice, is added once for
        // each match.
        Value found = Value::array();
        for (const Value& list : { m_social.community(), m_social.neighbours() })
            for (const Value& player : list.items())
                for (const Value& id : asked.isArray() ? asked.items() : std::vector<Value> {})
                    if (!stringValueOf(id).empty() && stringValueOf(id) == stringValueOf(player["sn_id"]))
                        found.append(player.deepCopy());
        return Value(Dictionary({ { "payload", Value(Dictionary({ { "fb_community", std::move(found) } })) } }));
    }
    if (command == UserGetCommunityOnNetwork) {
        // The content's community of a network, whatever ids were asked.
        auto community = fixture(ServerCommand::UserGetCommunityOnNetwork);
        // A broken fixture is refused with the same text as a missing one here.
        if (!community)
            return ReplyEnvelope::refusal(kServerFault, "no user.getCommunityOnNetwork fixture");
        return community->deepCopy();
    }
    if (command == RequestsSendWithPlayId) {
        // Play IDs are compared with their case ignored.
        const auto folded = [](std::string id) {
            // The lambda takes an unsigned char because tolower is not defined for negative
            // values, which the bytes of non-ASCII characters can be. Folding goes byte by byte,
            // so "Ann7" equals "aNN7".
            std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            return id;
        };
        const std::string own = stringValueOf(m_state.user()["play_id"]);
        // The empty test keeps a player without a play ID from matching an empty argument.
        if (!own.empty() && folded(stringValueOf(arguments.at(0))) == folded(own))
            return ReplyEnvelope::refusal(kOwnPlayId, "the play ID " + own + " is the player's own");
        auto bootstrap = fixture(ServerCommand::BootstrapLoad);
        // The daily invitation limit and the timing come from the bootstrap's game rules, so the
        // content sets them and the circle applies them.
        const Value& rules = bootstrap ? (*bootstrap)["dataVO"]["game_rules"] : Value();
        return m_social.sendWithPlayId(arguments, longLongValueOf(rules["num_invites_allowed_per_day"]),
            longLongValueOf(rules["live_tile_display_timing"]), serverTime);
    }
    if (command == UserSetPlayID) {
        const std::string playId = stringValueOf(arguments.at(0));
        // The form is checked before the ID is compared with others, so a malformed ID always gets
        // the reason that fits it.
        if (auto fault = playIdFault(playId))
            return ReplyEnvelope::refusal(kBadArguments, *fault);
        // The player's present ID counts as taken as well. This comparison is exact, unlike the
        // folded one for invitations.
        if (m_social.isPlayIdTaken(playId) || stringValueOf(m_state.user()["play_id"]) == playId)
            return ReplyEnvelope::refusal(kBadArguments, "the play ID " + playId + " is taken");
        return m_state.setUserMembers({ { "play_id", Value(playId) } });
    }
    // "user.setNetwork" [id, "fbm"]: only a Facebook account of the accounts file that no other
    // game holds.
    const std::string id = stringValueOf(arguments.at(0));
    // The network is compared first, so the accounts file is read only for a Facebook binding.
    if (stringValueOf(arguments.at(1)) != "fbm" || !isFreeFacebookAccount(id))
        return ReplyEnvelope::refusal(kBadArguments, "the Facebook account " + id + " cannot be bound");
    return m_state.setUserMembers({ { "sn_id", Value(id) }, { "sn_type", Value("fbm") } });
}

Value AmfGateway::inboxAnswer(ServerCommand command, const AmfCall& call, std::int64_t serverTime)
{
    using enum ServerCommand;
    // The inbox is filled once from two fixtures, the requests and the gardens, and either may be
    // missing, in which case a null stands in for it.
    if (!m_social.isInboxSeeded()) {
        auto requests = fixture(ServerCommand::RequestsGet);
        auto gardens = fixture(ServerCommand::MuseumLoad);
        m_social.seedInbox(requests ? *requests : Value(), gardens ? *gardens : Value());
    }
    if (Status seeded = ensureSeeded(); !seeded)
        return ReplyEnvelope::refusal(kServerFault, seeded.error());
    if (command == RequestsGet)
        return m_social.inbox(stringValueOf(m_state.user()["uid"]));
    // The state goes along with the answer, so accepting a request can act on the player and not
    // only on the inbox.
    if (command == RequestsAccept || command == RequestsIgnore)
        return m_social.answerInboxRequest(
            stringValueOf(call.arguments.at(0)), command == RequestsAccept, m_state, serverTime);
    if (command == ChallengesGet)
        return m_social.challengesReceived();
    if (command == ChallengesSend) {
        auto stories = fixture(ServerCommand::StoriesGetStories);
        return m_social.sendChallenge(
            call.arguments, stringValueOf(m_state.user()["uid"]), stories ? (*stories)["dataVO"] : Value());
    }
    if (command == ChallengesAccept || command == ChallengesDecline)
        return m_social.answerChallenge(call.arguments);
    if (command == MuseumLoad)
        return m_social.loadGarden(call.arguments, m_state, serverTime);
    // What remains after the branches above is the like of a garden, so a new inbox command needs
    // its branch before this line.
    return m_social.likeGarden(call.arguments, stringValueOf(m_state.user()["uid"]));
}

// Gathers what the circle needs to judge a gift: the player's level, the gift catalogue and the
// player's record. Both seeds come first because circle and player are read below.
Value AmfGateway::sendGift(const Value& arguments, std::int64_t serverTime)
{
    if (!ensureSocialSeeded())
        return ReplyEnvelope::refusal(kServerFault, "the social circle starts from the friends.getAllFriends fixture");
    if (Status seeded = ensureSeeded(); !seeded)
        return ReplyEnvelope::refusal(kServerFault, seeded.error());
    // The player's level from the bootstrap's level table and the player's experience.
    auto bootstrap = fixture(ServerCommand::BootstrapLoad);
    const std::int64_t xp = longLongValueOf(m_state.user()["xp"]);
    // The highest level whose required experience is reached wins, whatever the order of the rows.
    // With 250 experience and levels 1, 2 and 3 at 0, 100 and 300, the level is 2. Without the
    // table it stays 1.
    std::int64_t level = 1;
    if (bootstrap)
        for (const Value& row : (*bootstrap)["dataVO"]["levels"].items())
            if (longLongValueOf(row["required_xp"]) <= xp)
                level = std::max(level, longLongValueOf(row["level"]));
    // The gifts are under payload in this reply, not under dataVO; without the fixture the circle
    // gets a null catalogue.
    auto catalogue = fixture(ServerCommand::GiftGetAllGifts);
    return m_social.sendGift(
        arguments, catalogue ? (*catalogue)["payload"] : Value(), level, serverTime, m_state.user());
}

Value AmfGateway::appFriends(const Value& arguments) const
{
    // The players among the asked Facebook ids, with their experience, from the accounts' fixture.
    // The client sends the network-to-ids dictionary itself as the one argument; a wrapped one
    // ({"sn_type_to_id_arrays": ...}) is read too.
    const Value& first = arguments.at(0);
    // Only the ids listed under "fbm" are looked at, in the wrapped form as in the plain one.
    const Value& asked
        = first.isKeyed() && first.find("sn_type_to_id_arrays") ? first["sn_type_to_id_arrays"]["fbm"] : first["fbm"];
    auto players = fixture(ServerCommand::UserGetAppFriends);
    // Answers follow the fixture's order of players, not the order of the ids asked. Ids without a
    // player are left out, and with no fixture or no id list the answer is an empty list.
    Value answer = Value::array();
    if (players && asked.isArray())
        for (const Value& player : (*players)["payload"]["fbm"].items())
            for (const Value& id : asked.items())
                if (stringValueOf(id) == stringValueOf(player["sn_id"]))
                    answer.append(Value(Dictionary({ { "sn_id", player["sn_id"] }, { "xp", player["xp"] } })));
    return Value(Dictionary({ { "payload", Value(Dictionary({ { "fbm", answer } })) } }));
}

Value AmfGateway::collectReward(const Value& arguments)
{
    // "user.collectReward" [1, {"total_receivers": n}]: the e-mail invitation reward of the
    // bootstrap's incentives, paid per receiver while rewarded invites are left;
    // [9, {"game_id": g}]: the promoted game's reward of the offers, once per game. The answer is
    // the player's new totals; any other event is refused.
    constexpr std::int64_t kInviteEmailEvent = 1;
    constexpr std::int64_t kGameEvent = 9;
    constexpr std::string_view kInviteEmailIncentive = "invite_email";
    // Indexed by reward type less one: type 1 pays ingame_cash, 2 real_cash, 3 energy and 4 xp.
    // The order is therefore part of the meaning.
    static constexpr const char* kPurses[] = { "ingame_cash", "real_cash", "energy", "xp" };
    if (!arguments.isArray() || arguments.size() < 2 || !arguments.at(1).isKeyed())
        return ReplyEnvelope::refusal(kBadArguments, "user.collectReward takes [event, {total_receivers | game_id}]");
    const std::int64_t event = longLongValueOf(arguments.at(0));
    if (event == kGameEvent) {
        const std::int64_t game = longLongValueOf(arguments.at(1)["game_id"]);
        auto offers = fixture(ServerCommand::XPromoGetOffers);
        // Points into the fixture, so offers has to live until the reward has been read. If a game
        // is listed twice the later entry is used, as the loop does not stop at a match.
        const Value* offer = nullptr;
        if (offers)
            for (const Value& entry : (*offers)["payload"].items())
                if (longLongValueOf(entry["game_id"]) == game)
                    offer = &entry;
        if (!offer)
            return ReplyEnvelope::refusal(kBadArguments, "no promoted game " + std::to_string(game));
        {
            std::lock_guard lock(m_rewardsMutex);
            // insert reports whether the game is new, so the test and the mark are one step under
            // the lock and two calls at once cannot both pay. A repeated claim gets the totals
            // with nothing added.
            if (!m_gamesRewarded.insert(game).second)
                return m_state.setUserMembers({});
        }
        // Gold for reward type 2, silver otherwise (as the offers promise).
        const char* purse = longLongValueOf((*offer)["reward_type"]) == 2 ? "real_cash" : "ingame_cash";
        // setUserMembers writes a value and does not add, so the new total is worked out here: 10
        // in the purse and a reward of 5 are stored as 15.
        const std::int64_t total = longLongValueOf(m_state.user()[purse]) + longLongValueOf((*offer)["reward_value"]);
        return m_state.setUserMembers({ { purse, Value::integer(total) } });
    }
    if (event != kInviteEmailEvent)
        return ReplyEnvelope::refusal(kBadArguments, "no reward for event " + std::to_string(event));
    // A negative count becomes 0, so it can neither take from the purse nor give back spent
    // invitations.
    const std::int64_t receivers = std::max<std::int64_t>(0, longLongValueOf(arguments.at(1)["total_receivers"]));
    auto bootstrap = fixture(ServerCommand::BootstrapLoad);
    const Value* incentive = nullptr;
    if (bootstrap)
        for (const Value& entry : (*bootstrap)["dataVO"]["incentives"].items())
            if (stringValueOf(entry["event_name"]) == kInviteEmailIncentive)
                incentive = &entry;
    const std::int64_t type = incentive ? longLongValueOf((*incentive)["reward_type"]) : 0;
    // The range check guards the index into kPurses below. A missing incentive has type 0 and also
    // ends here, with the totals unchanged.
    if (!incentive || type < 1 || type > 4)
        return m_state.setUserMembers({});
    // Held to the end of the method, so that reading what is left, marking it as paid and storing
    // the total are one step; otherwise two calls could both spend the same remainder.
    std::lock_guard lock(m_rewardsMutex);
    std::int64_t& paid = m_rewardsPaid[std::string(kInviteEmailIncentive)];
    const std::int64_t left = std::max<std::int64_t>(0, longLongValueOf((*incentive)["remaining_limit"]) - paid);
    // With a limit of 5, 3 already paid and 4 receivers, 2 are left and 2 are rewarded. At an
    // amount of 100 each the purse grows by 200, and a further call pays nothing.
    const std::int64_t rewarded = std::min(left, receivers);
    // paid refers to the entry in the map, so this is what lowers the limits shown by the
    // bootstrap reply and by incentivesLeft.
    paid += rewarded;
    const char* purse = kPurses[type - 1];
    const std::int64_t total
        = longLongValueOf(m_state.user()[purse]) + rewarded * longLongValueOf((*incentive)["reward_amount"]);
    return m_state.setUserMembers({ { purse, Value::integer(total) } });
}

// Works out the remaining limits the way the bootstrap reply does, but gives them by event name
// and changes nothing.
Value AmfGateway::incentivesLeft() const
{
    Value left = Value::dictionary();
    auto bootstrap = fixture(ServerCommand::BootstrapLoad);
    // Without a bootstrap fixture there are no incentives to report, so the result is an empty
    // dictionary.
    if (!bootstrap)
        return left;
    std::lock_guard lock(m_rewardsMutex);
    for (const Value& entry : (*bootstrap)["dataVO"]["incentives"].items()) {
        const std::string event = stringValueOf(entry["event_name"]);
        auto paid = m_rewardsPaid.find(event);
        // Looked up with find, because a read should not create entries in the map and this method
        // is const.
        const std::int64_t spent = paid == m_rewardsPaid.end() ? 0 : paid->second;
        left.set(event, Value::integer(std::max<std::int64_t>(0, longLongValueOf(entry["remaining_limit"]) - spent)));
    }
    return left;
}

Value AmfGateway::setSecondaryNetwork(const Value& arguments)
{
    // "user.setSecondaryNetwork" [id, "gamecenter" | "openfeint"]: the account joins the player's
    // further networks (once; a later id of the same network replaces it).
    const std::string id
        = arguments.isArray() && arguments.size() >= 2 ? stringValueOf(arguments.at(0)) : std::string();
    const std::string type
        = arguments.isArray() && arguments.size() >= 2 ? stringValueOf(arguments.at(1)) : std::string();
    // A call that is no list, or a list shorter than two, left both strings empty above and is
    // refused here with the rest.
    if (id.empty() || (type != "gamecenter" && type != "openfeint"))
        return ReplyEnvelope::refusal(
            kBadArguments, "user.setSecondaryNetwork takes [id, \"gamecenter\" | \"openfeint\"]");
    Value networks = Value::array();
    // The record is held in a local, because known below refers into it while the list is rebuilt.
    const Value user = m_state.user();
    if (const Value& known = user["secondary_networks"]; known.isArray())
        for (const Value& entry : known.items())
            if (stringValueOf(entry["sn_type"]) != type)
                networks.append(entry.deepCopy());
    // The new entry goes to the end, after the entries of other networks that were kept.
    networks.append(
        Value::object("SecondaryNetworkMappingVO", Dictionary({ { "sn_id", Value(id) }, { "sn_type", Value(type) } })));
    return m_state.setUserMembers({ { "secondary_networks", std::move(networks) } });
}

// True only for an account that the file lists, as the player or among the friends, and that no
// game holds yet. Every failure on the way, from a missing file to unreadable JSON, counts as not
// free.
bool AmfGateway::isFreeFacebookAccount(const std::string& id) const
{
    // The file is read again on each call, so an edit of it counts at the next attempt to bind an
    // account.
    auto file = m_content.file(content::kFacebookAccountsFile);
    auto text = file ? readTextFile(*file) : Result<std::string>::failure("no accounts");
    if (id.empty() || !text)
        return false;
    // With the last argument false, bad JSON gives a discarded value instead of an exception,
    // which the next line tests. That line also asks for an object, as looking up a key in another
    // kind of value would throw.
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return false;
    // An account that carries a "uid" already belongs to a game. The fallback for an account
    // without an id is the empty string, which is why an empty id was turned away before.
    auto matches = [&](const nlohmann::json& account) {
        return readJsonField(account, "id", std::string(), content::kFacebookAccountsFile).value == id
            && !account.contains("uid");
    };
    // When "player" is missing, this lookup adds a null to the parsed copy, which matches no id;
    // the file itself is not touched.
    if (matches(json["player"]))
        return true;
    if (json["friends"].is_array())
        for (const auto& account : json["friends"])
            if (matches(account))
                return true;
    return false;
}

} // namespace tessaly::devserver
