#include "AmfGateway.h"

#include "ContentLayout.h"
#include "ReplyEnvelope.h"
#include "foundation/FileUtils.h"
#include "foundation/JsonField.h"
#include "foundation/StringUtils.h"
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
    if (!stories.isKeyed())
        return;
    for (const char* list : { "featured_stories", "crystal_stories" }) {
        const Value* offers = stories.find(list);
        if (!offers || !offers->isArray())
            continue;
        for (Value offer : offers->items()) {
            const Value* days = offer.isKeyed() ? offer.find(kEndsInDays) : nullptr;
            if (!days)
                continue;
            offer.set("end_date", std::to_string(serverTime + longLongValueOf(*days) * 86400));
            offer.remove(kEndsInDays);
        }
    }
}

constexpr std::string_view kBootstrap = "bootstrap.load";
constexpr std::string_view kUserRecord = "user.getVO";
constexpr std::string_view kBuy = "shop.buyItems";
constexpr std::string_view kSell = "shop.sellItem";
constexpr std::string_view kSetGardenInfo = "user.setGardenInfo";
constexpr std::string_view kUpdateTutorialStage = "user.updateTutorialStage";
constexpr std::string_view kDecorations = "museum.get_decorations";
constexpr std::string_view kDecorate = "museum.decorate";
constexpr std::string_view kSceneStore = "scene_progress.store";
constexpr std::string_view kSceneEnd = "scene_progress.end";
constexpr std::string_view kSceneAbort = "scene_progress.abortScene";
constexpr std::string_view kUpgradeDecoration = "museum.upgradeDecoration";
constexpr std::string_view kInstantFinishWonder = "museum.instantFinishWonder";
constexpr std::string_view kFriends = "friends.getAllFriends";
constexpr std::string_view kStories = "stories.get_stories";
constexpr std::string_view kSceneStart = "start_scene.start";
constexpr std::string_view kBlitzLoad = "start_scene.loadblitz";
constexpr std::string_view kHintUsed = "scene_progress.updateHintUsed";
constexpr std::string_view kQuests = "quest.getAllAvailableQuests";
constexpr std::string_view kQuestCollect = "quest.collect";
constexpr std::string_view kMaterials = "museum.get_materials";
constexpr std::string_view kNonPlaceables = "user.getNonPlaceableInventory";
constexpr std::string_view kUpgradeStage = "museum.upgradeStage";
constexpr std::string_view kAcceptRequest = "requests.accept";
constexpr std::string_view kIgnoreRequest = "requests.ignore";
constexpr std::string_view kSendRequests = "requests.send";
constexpr std::string_view kSendWithPlayId = "requests.sendWithPlayId";
constexpr std::string_view kAppFriends = "user.getAppFriends";
constexpr std::string_view kSetPlayId = "user.setPlayID";
constexpr std::string_view kSetNetwork = "user.setNetwork";
constexpr std::string_view kCollectReward = "user.collectReward";
constexpr std::string_view kSetSecondaryNetwork = "user.setSecondaryNetwork";
constexpr std::string_view kCommunityOnNetwork = "user.getCommunityOnNetwork";
constexpr std::string_view kMapFacebookUser = "user.mapSecondarySNUser";
constexpr std::string_view kFacebookAppFriends = "user.getAppFriendsOnSecondarySN";
constexpr std::string_view kRequestsGet = "requests.get";
constexpr std::string_view kChallengesGet = "challenges.get";
constexpr std::string_view kChallengesSend = "challenges.send";
constexpr std::string_view kChallengesAccept = "challenges.accept";
constexpr std::string_view kChallengesDecline = "challenges.decline";
constexpr std::string_view kMuseumLoad = "museum.load";
constexpr std::string_view kLikedAGarden = "user.likedAGarden";
constexpr std::size_t kLongestPlayId = 15;
constexpr std::string_view kCredit = "credit.appStorePurchase";
constexpr std::string_view kUseEnergyCans = "user.useEnergyCans";
constexpr std::string_view kAskForMaterial = "requests.askForMaterial";
constexpr std::string_view kGiftCatalogue = "gift.getAllGifts";
constexpr std::string_view kGiftSend = "gift.send";
constexpr std::string_view kPromotionOffers = "xpromo.getOffers";
constexpr std::string_view kPromotionClick = "xpromo.click";
constexpr std::string_view kABTestValues = "user.getABTestValues";
// The newspaper.
constexpr std::string_view kNewsPaperData = "newspaper.getNewsPaperData";
constexpr std::string_view kDailyBonusCount = "newspaper.updateDailyBonusCount";
// The objectives the server counts: a mission played (its save), a decoration bought.
constexpr std::string_view kMissionPlayedAction = wireText(QuestAction::MissionPlayed);
constexpr std::string_view kItemBoughtAction = wireText(QuestAction::ItemBought);
constexpr std::string_view kBoughtBuildingKind = wireText(PurchaseKind::Building);

// The mission a scene save names, whether its arguments came keyed or in a one-element list.
std::string savedMission(const Value& arguments)
{
    const Value& keyed = arguments.isArray() && arguments.size() > 0 ? arguments.at(0) : arguments;
    return stringValueOf(keyed["scene_progress_vo"]["mid"]);
}

// A reply's members with the quest progress beside them, when there is one.
Value withQuestProgress(Value members, const Value& progress)
{
    const Value* error = members.find("errorVO");
    if (!progress.isNullish() && members.isKeyed() && (!error || error->isNullish()))
        members.set("questVOs", progress);
    return members;
}

Value members(std::initializer_list<Dictionary::Entry> entries)
{
    return Value(Dictionary(entries));
}

// The characters of well-formed UTF-8.
std::vector<char32_t> charactersOf(std::string_view text)
{
    std::vector<char32_t> characters;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x7f >> length);
        for (std::size_t k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        characters.push_back(c);
        i += length;
    }
    return characters;
}

bool isBlank(char32_t c)
{
    return c == ' ' || (c >= 0x09 && c <= 0x0d) || c == 0x85 || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200b)
        || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000 || c == 0xfeff;
}

// Control characters, and the marks that turn the direction of text, which make an ID show as
// another or not at all.
bool isControlOrDirection(char32_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x061c || c == 0x200e || c == 0x200f
        || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

// Why a play ID cannot be had, or nothing: another player has to type it and find it, so it is
// 1 to 15 characters (not bytes) of UTF-8, not only blanks, and free of control and direction marks.
std::optional<std::string> playIdFault(const std::string& playId)
{
    if (!isValidUtf8(playId))
        return "a play ID is text";
    const std::vector<char32_t> characters = charactersOf(playId);
    if (characters.empty() || characters.size() > kLongestPlayId)
        return "a play ID has 1 to 15 characters";
    if (std::all_of(characters.begin(), characters.end(), isBlank))
        return "a play ID is more than blanks";
    if (std::any_of(characters.begin(), characters.end(), isControlOrDirection))
        return "a play ID has no control or direction characters";
    return std::nullopt;
}

} // namespace

bool AmfGateway::changesState(std::string_view command)
{
    static constexpr std::string_view kWrites[]
        = { kBuy, kSell, kSetGardenInfo, kUpdateTutorialStage, kDecorate, kSceneStore, kSceneEnd, kSceneAbort,
              kBlitzLoad, kHintUsed, kUpgradeDecoration, kInstantFinishWonder, kSceneStart, kQuestCollect,
              kUpgradeStage, kAcceptRequest, kIgnoreRequest, kSendRequests, kSendWithPlayId, kSetPlayId, kSetNetwork,
              kCollectReward, kSetSecondaryNetwork, kChallengesSend, kChallengesAccept, kChallengesDecline,
              kLikedAGarden, kCredit, kUseEnergyCans, kAskForMaterial, kGiftSend, kPromotionClick, kDailyBonusCount };
    return std::find(std::begin(kWrites), std::end(kWrites), command) != std::end(kWrites);
}

AmfGateway::AmfGateway(const ContentFolder& content, PlayerState& state, StoreState& store)
    : m_content(content)
    , m_state(state)
    , m_store(store)
{
}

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
    if (packet->bodies.size() > kMaxCallsPerRequest)
        return Answer::failure("too many bodies in one packet");
    AmfRequest request;
    request.headers = std::move(packet->headers);
    for (RemotingBody& b : packet->bodies)
        request.calls.push_back({ std::move(b.target), std::move(b.value), std::move(b.response), {} });
    return request;
}

std::string AmfGateway::replyTarget(std::string_view response, bool status)
{
    return std::string(response) + (status ? "/onStatus" : "/onResult");
}

Result<std::vector<std::uint8_t>> AmfGateway::encodeReply(
    std::vector<RemotingBody> bodies, const std::optional<std::string>& clientVersions)
{
    RemotingPacket packet;
    packet.version = 3;
    if (clientVersions)
        packet.headers.push_back({ "ClientVersions", false, Value(*clientVersions) });
    packet.bodies = std::move(bodies);
    return packet.write();
}

Result<Value> AmfGateway::fixture(std::string_view command, const Value& arguments) const
{
    auto found = m_content.replyFixture(command, arguments);
    if (!found)
        return Result<Value>::failure("broken reply fixture for " + std::string(command) + ": " + found.error());
    if (!*found)
        return Result<Value>::failure("");
    return std::move(**found);
}

Status AmfGateway::ensureSeeded()
{
    if (m_state.isSeeded())
        return {};
    auto bootstrap = fixture(kBootstrap);
    if (!bootstrap)
        return Status::failure("the player's state starts from the bootstrap.load fixture, which is "
            + (bootstrap.error().empty() ? std::string("missing") : bootstrap.error()));
    return m_state.seed((*bootstrap)["dataVO"]);
}

void AmfGateway::ensureQuestsSeeded()
{
    if (m_state.hasQuests())
        return;
    auto quests = fixture(kQuests);
    m_state.seedQuests(quests ? (*quests)["dataVO"] : Value::array());
}

bool AmfGateway::ensureSocialSeeded()
{
    if (m_social.isSeeded())
        return true;
    auto friends = fixture(kFriends);
    if (!friends)
        return false;
    m_social.seed(*friends);
    return true;
}

std::int64_t AmfGateway::neighbourCount()
{
    // Counted as the client counts them: the friends reply's neighbour list holds the player too.
    return ensureSocialSeeded() ? m_social.neighbourCount() : 0;
}

Value AmfGateway::credit(const Value& arguments)
{
    const Value& receipt = arguments.isArray() ? arguments.at(0) : Value();
    if (!receipt.isString())
        return ReplyEnvelope::refusal(kBadArguments, "the credit takes one receipt");
    std::string product;
    // Only a product of the catalogue is paid, and only the gold its name states.
    const std::set<std::string> catalogue = StoreState::catalogue(m_content);
    std::string refusal = "the receipt's product pays no gold";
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
    case StoreState::Credit::Credited:
    case StoreState::Credit::AlreadyCredited: break;
    }
    return members({ { "dataVO", members({ { "real_cash", Value::integer(m_state.realCash()) } }) } });
}

std::vector<std::string> AmfGateway::unknownCommands() const
{
    std::lock_guard lock(m_unknownMutex);
    return m_unknownCommands;
}

void AmfGateway::clearUnknownCommands()
{
    std::lock_guard lock(m_unknownMutex);
    m_unknownCommands.clear();
}

Value AmfGateway::answer(const AmfCall& call, std::int64_t serverTime)
{
    const std::string& command = call.command;
    const bool stateful = command == kBootstrap || command == kUserRecord || command == kBuy || command == kSell
        || command == kDecorations || command == kDecorate || command == kUpgradeDecoration
        || command == kInstantFinishWonder || command == kQuests || command == kQuestCollect
        || command == kSetGardenInfo || command == kNonPlaceables || command == kUpgradeStage || command == kCredit
        || command == kUseEnergyCans || command == kDailyBonusCount || command == kUpdateTutorialStage;
    if (stateful) {
        if (Status seeded = ensureSeeded(); !seeded)
            return ReplyEnvelope::wrap(ReplyEnvelope::refusal(kServerFault, seeded.error()), serverTime);
    }
    // The energy regained since the last call counts before the call looks at the player.
    m_state.regainEnergy(serverTime);
    // A new player's garden takes its name in the edition it is first played in.
    m_state.nameNewGarden(call.locale);
    // A save or an abort ends the play a start began: it is no longer offered as unfinished.
    if (command == kSceneStore || command == kSceneEnd || command == kSceneAbort)
        m_state.endScenePlay();
    // The neighbour whose blitz round is loaded owns the play its start begins.
    if (command == kBlitzLoad && ensureSeeded())
        m_state.noteBlitzLoad(call.arguments);
    // A hint tool used in a scene is gone from the player's stock, as from the scene's bar.
    if (command == kHintUsed && ensureSeeded())
        m_state.useHintTools(call.arguments);
    if (command == kBuy && PlayerState::isCrystalChapter(call.arguments)) {
        auto stories = fixture(kStories);
        return ReplyEnvelope::wrap(
            m_state.buyCrystalChapter(call.arguments, stories ? (*stories)["dataVO"] : Value()), serverTime);
    }
    if (command == kBuy && PlayerState::isUnlockKind(call.arguments)) {
        auto stories = fixture(kStories);
        return ReplyEnvelope::wrap(
            m_state.buyUnlock(call.arguments, stories ? (*stories)["dataVO"] : Value()), serverTime);
    }
    if (command == kBuy && PlayerState::isMaterialKind(call.arguments))
        return ReplyEnvelope::wrap(m_state.buyMaterial(call.arguments), serverTime);
    if (command == kCredit)
        return ReplyEnvelope::wrap(credit(call.arguments), serverTime);
    if (command == kUseEnergyCans)
        return ReplyEnvelope::wrap(m_state.useEnergyCans(call.arguments), serverTime);
    if (command == kDailyBonusCount) {
        auto newspaper = fixture(kNewsPaperData);
        return ReplyEnvelope::wrap(m_state.updateDailyBonusCount(call.arguments, serverTime,
                                       newspaper ? (*newspaper)["dataVO"]["daily_bonus"] : Value()),
            serverTime);
    }
    if (command == kNonPlaceables)
        return ReplyEnvelope::wrap(m_state.nonplaceableInventory(), serverTime);
    if (command == kUpgradeStage) {
        auto materials = fixture(kMaterials);
        return ReplyEnvelope::wrap(
            m_state.upgradeStage(call.arguments, materials ? (*materials)["dataVO"]["upgrade_reqs"] : Value()),
            serverTime);
    }
    if (command == kSceneStart && ensureSeeded()) {
        // No client starts a scene the player has not unlocked or lacks the energy for (without a
        // player record, a test's own content, there is nothing to check against). A start the
        // player may make takes the mission's energy; the reply's progress record brings the
        // client the energy left.
        auto stories = fixture(kStories);
        const Value storiesRecord = stories ? (*stories)["dataVO"] : Value();
        auto canned = fixture(command, call.arguments);
        if (!canned || !(*canned).isKeyed()) {
            Value refusal = m_state.sceneStartRefusal(call.arguments, storiesRecord);
            if (!refusal.isNullish())
                return ReplyEnvelope::wrap(refusal, serverTime);
        } else {
            Value started = m_state.startScene(call.arguments, storiesRecord);
            const Value* error = started.isKeyed() ? started.find("errorVO") : nullptr;
            if (error && !error->isNullish())
                return ReplyEnvelope::wrap(started, serverTime);
            Value reply = canned->deepCopy();
            if (const Value* progress = started.isKeyed() ? started.find("questVOs") : nullptr)
                reply = withQuestProgress(std::move(reply), *progress);
            // The crystals the start took: the client's count follows the server's.
            if (const Value* payload = started.isKeyed() ? started.find("payload") : nullptr;
                payload && reply.isKeyed())
                reply.set("payload", *payload);
            return ReplyEnvelope::wrap(reply, serverTime);
        }
    }
    if (command == kQuests || command == kQuestCollect) {
        ensureQuestsSeeded();
        return ReplyEnvelope::wrap(
            command == kQuests ? m_state.quests() : m_state.collectQuest(call.arguments), serverTime);
    }
    if (command == kBuy) {
        Value bought = m_state.buy(call.arguments, serverTime, neighbourCount());
        if (call.arguments.isArray() && stringValueOf(call.arguments.at(0)) == kBoughtBuildingKind
            && (!bought.find("errorVO") || bought["errorVO"].isNullish())) {
            ensureQuestsSeeded();
            bought = m_state.withCurrentTotals(withQuestProgress(
                std::move(bought), m_state.countQuestAction(kItemBoughtAction, stringValueOf(call.arguments.at(1)))));
        }
        return ReplyEnvelope::wrap(bought, serverTime);
    }
    if (command == kSell)
        return ReplyEnvelope::wrap(m_state.sell(call.arguments), serverTime);
    if (command == kSetGardenInfo)
        return ReplyEnvelope::wrap(m_state.setGardenInfo(call.arguments), serverTime);
    if (command == kUpdateTutorialStage)
        return ReplyEnvelope::wrap(m_state.updateTutorialStage(call.arguments), serverTime);
    if (command == kDecorations)
        return ReplyEnvelope::wrap(m_state.decorations(), serverTime);
    if (command == kDecorate)
        return ReplyEnvelope::wrap(m_state.decorate(call.arguments), serverTime);
    if (command == kUpgradeDecoration)
        return ReplyEnvelope::wrap(m_state.upgradeDecoration(call.arguments, serverTime, neighbourCount()), serverTime);
    if (command == kInstantFinishWonder)
        return ReplyEnvelope::wrap(m_state.instantFinishWonder(call.arguments, neighbourCount()), serverTime);
    if (command == kFriends && ensureSocialSeeded())
        return ReplyEnvelope::wrap(m_social.reply(), serverTime);
    if (Value social = socialAnswer(call, serverTime); !social.isNullish())
        return ReplyEnvelope::wrap(social, serverTime);
    if (command == kAskForMaterial)
        return ReplyEnvelope::wrap(m_social.askForMaterial(call.arguments, serverTime), serverTime);
    if (command == kGiftSend)
        return ReplyEnvelope::wrap(sendGift(call.arguments, serverTime), serverTime);
    if (Value promotion = promotionAnswer(call); !promotion.isNullish())
        return ReplyEnvelope::wrap(promotion, serverTime);
    if (Value newsPaper = newsPaperAnswer(call, serverTime); !newsPaper.isNullish())
        return ReplyEnvelope::wrap(newsPaper, serverTime);

    auto canned = fixture(command, call.arguments);
    if (!canned && !canned.error().empty())
        return ReplyEnvelope::wrap(ReplyEnvelope::refusal(kServerFault, canned.error()), serverTime);
    if (command == kStories && canned && (*canned)["dataVO"].isKeyed()) {
        Value reply = canned->deepCopy();
        Value stories = m_state.withBestScores(m_state.storiesFor(reply["dataVO"]));
        datedOffers(stories, serverTime);
        reply.set("dataVO", stories);
        return ReplyEnvelope::wrap(reply, serverTime);
    }
    if (command == kUserRecord) {
        Value reply = canned ? canned->deepCopy() : members({});
        Value payload = reply["payload"].isKeyed() ? reply["payload"] : members({});
        payload.set("user", m_state.user());
        reply.set("payload", payload);
        return ReplyEnvelope::wrap(reply, serverTime);
    }
    if (!canned) {
        {
            std::lock_guard lock(m_unknownMutex);
            m_unknownCommands.push_back(command);
        }
        return ReplyEnvelope::wrap(ReplyEnvelope::refusal(kUnknownCommand, "unknown command " + command), serverTime);
    }
    if ((command == kSceneStore || command == kSceneEnd) && (*canned)["dataVO"].isKeyed() && ensureSeeded()) {
        // The garden shows what the play earned: totals from the player's state.
        Value reply = canned->deepCopy();
        reply.set("dataVO", m_state.addSceneRewards((*canned)["dataVO"]));
        if (command == kSceneStore) {
            // The play is scored from its finds, as the client counted them.
            auto stories = fixture(kStories);
            reply.set("dataVO",
                m_state.scoreScenePlay(reply["dataVO"], call.arguments, stories ? (*stories)["dataVO"] : Value()));
            ensureQuestsSeeded();
            reply = m_state.withCurrentTotals(withQuestProgress(
                std::move(reply), m_state.countQuestAction(kMissionPlayedAction, savedMission(call.arguments))));
        }
        return ReplyEnvelope::wrap(reply, serverTime);
    }
    if (command == kBootstrap) {
        m_state.recordLogin(serverTime);
        Value reply = canned->deepCopy();
        Value record = m_state.bootstrapRecord((*canned)["dataVO"]);
        // A named player of the content may have paid before.
        if (const Value payer = m_state.user()["isPayer"]; payer.isBool() && record.isKeyed())
            record.set("isPayer", payer);
        // Rewarded invitations paid so far count against the incentives' limits.
        if (record.isKeyed() && record["incentives"].isArray()) {
            Value incentives = Value::array();
            for (const Value& entry : record["incentives"].items()) {
                Value copy = entry.deepCopy();
                std::lock_guard lock(m_rewardsMutex);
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
    return ReplyEnvelope::wrap(*canned, serverTime);
}

Value AmfGateway::newsPaperAnswer(const AmfCall& call, std::int64_t)
{
    const std::string& command = call.command;
    if (command == kNewsPaperData) {
        // One keyed record naming the player, never a list.
        const Value& arguments = call.arguments;
        if (!arguments.isKeyed() || stringValueOf(arguments["user_id"]).empty())
            return ReplyEnvelope::refusal(kBadArguments, "newspaper.getNewsPaperData takes the record {\"user_id\"}");
        auto canned = fixture(command, arguments);
        if (!canned)
            return {};
        return *canned;
    }
    return {};
}

Value AmfGateway::promotionAnswer(const AmfCall& call)
{
    const std::string& command = call.command;
    if (command == kABTestValues) {
        // Without a player (a test's own content) the content's reply answers.
        if (!ensureSeeded())
            return {};
        const Value ads = m_state.user()["showFullScreenAd"];
        return members({ { "payload",
            Value::object("ABTestVO", Dictionary({ { "showFullScreenAd", Value(ads.isBool() && ads.asBool()) } })) } });
    }
    if (command == kPromotionOffers) {
        auto canned = fixture(command, call.arguments);
        Value offers = Value::array();
        if (canned && (*canned)["payload"].isArray()) {
            for (const Value& offer : (*canned)["payload"].items()) {
                Value copy = offer.deepCopy();
                const std::string picture = stringValueOf(copy["image_url"]);
                if (copy.isKeyed() && !picture.empty() && picture.front() == '/')
                    copy.set("image_url", Value(m_baseAddress + picture));
                offers.append(copy);
            }
        }
        return members({ { "payload", offers } });
    }
    if (command == kPromotionClick) {
        const Value& arguments = call.arguments;
        const bool numbered = arguments.isArray() && arguments.size() == 1 && arguments.at(0).isNumber();
        if (!numbered)
            return ReplyEnvelope::refusal(kServerFault, "xpromo.click takes one game id");
        const std::int64_t game = arguments.at(0).asInt();
        std::int64_t count = 0;
        {
            std::lock_guard lock(m_promotionMutex);
            count = ++m_promotionClicks[game];
        }
        return members(
            { { "payload", members({ { "game_id", Value::integer(game) }, { "clicks", Value::integer(count) } }) } });
    }
    return {};
}

std::map<std::int64_t, std::int64_t> AmfGateway::promotionClicks() const
{
    std::lock_guard lock(m_promotionMutex);
    return m_promotionClicks;
}

Value AmfGateway::socialAnswer(const AmfCall& call, std::int64_t serverTime)
{
    const std::string& command = call.command;
    const Value& arguments = call.arguments;
    const bool inbox = command == kRequestsGet || command == kChallengesGet || command == kChallengesSend
        || command == kChallengesAccept || command == kChallengesDecline || command == kMuseumLoad
        || command == kLikedAGarden;
    const bool social = inbox || command == kAcceptRequest || command == kIgnoreRequest || command == kSendRequests
        || command == kSendWithPlayId || command == kAppFriends || command == kSetPlayId || command == kSetNetwork
        || command == kCollectReward || command == kSetSecondaryNetwork || command == kCommunityOnNetwork
        || command == kMapFacebookUser || command == kFacebookAppFriends;
    if (!social)
        return Value();
    if (!ensureSocialSeeded())
        return ReplyEnvelope::refusal(kServerFault, "the social circle starts from the friends.getAllFriends fixture");
    if (inbox || command == kAcceptRequest || command == kIgnoreRequest) {
        if (Value answered = inboxAnswer(call, serverTime); !answered.isNullish())
            return answered;
    }
    if (command == kAcceptRequest || command == kIgnoreRequest)
        return m_social.answerRequest(arguments, command == kAcceptRequest);
    if (command == kSendRequests)
        return m_social.sendRequests(arguments);
    if (command == kAppFriends)
        return appFriends(arguments);
    if (Status seeded = ensureSeeded(); !seeded)
        return ReplyEnvelope::refusal(kServerFault, seeded.error());
    if (command == kCollectReward)
        return collectReward(arguments);
    if (command == kSetSecondaryNetwork)
        return setSecondaryNetwork(arguments);
    if (command == kMapFacebookUser) {
        // [Facebook id, "facebook"]: the account is kept among the player's further networks.
        if (!arguments.isArray() || arguments.size() < 2 || stringValueOf(arguments.at(1)) != "facebook"
            || stringValueOf(arguments.at(0)).empty())
            return ReplyEnvelope::refusal(kBadArguments, "user.mapSecondarySNUser takes [id, \"facebook\"]");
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
    if (command == kFacebookAppFriends) {
        // [ids, "facebook"]: the circle's players whose Facebook id was asked.
        const Value& asked = arguments.at(0);
        Value found = Value::array();
        for (const Value& list : { m_social.community(), m_social.neighbours() })
            for (const Value& player : list.items())
                for (const Value& id : asked.isArray() ? asked.items() : std::vector<Value> {})
                    if (!stringValueOf(id).empty() && stringValueOf(id) == stringValueOf(player["sn_id"]))
                        found.append(player.deepCopy());
        return Value(Dictionary({ { "payload", Value(Dictionary({ { "fb_community", std::move(found) } })) } }));
    }
    if (command == kCommunityOnNetwork) {
        // The content's community of a network, whatever ids were asked.
        auto community = fixture(kCommunityOnNetwork);
        if (!community)
            return ReplyEnvelope::refusal(kServerFault, "no user.getCommunityOnNetwork fixture");
        return community->deepCopy();
    }
    if (command == kSendWithPlayId) {
        // Play IDs are compared with their case ignored.
        const auto folded = [](std::string id) {
            std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            return id;
        };
        const std::string own = stringValueOf(m_state.user()["play_id"]);
        if (!own.empty() && folded(stringValueOf(arguments.at(0))) == folded(own))
            return ReplyEnvelope::refusal(kOwnPlayId, "the play ID " + own + " is the player's own");
        auto bootstrap = fixture(kBootstrap);
        const Value& rules = bootstrap ? (*bootstrap)["dataVO"]["game_rules"] : Value();
        return m_social.sendWithPlayId(arguments, longLongValueOf(rules["num_invites_allowed_per_day"]),
            longLongValueOf(rules["live_tile_display_timing"]), serverTime);
    }
    if (command == kSetPlayId) {
        const std::string playId = stringValueOf(arguments.at(0));
        if (auto fault = playIdFault(playId))
            return ReplyEnvelope::refusal(kBadArguments, *fault);
        if (m_social.isPlayIdTaken(playId) || stringValueOf(m_state.user()["play_id"]) == playId)
            return ReplyEnvelope::refusal(kBadArguments, "the play ID " + playId + " is taken");
        return m_state.setUserMembers({ { "play_id", Value(playId) } });
    }
    // "user.setNetwork" [id, "fbm"]: only a Facebook account of the accounts file that no other
    // game holds.
    const std::string id = stringValueOf(arguments.at(0));
    if (stringValueOf(arguments.at(1)) != "fbm" || !isFreeFacebookAccount(id))
        return ReplyEnvelope::refusal(kBadArguments, "the Facebook account " + id + " cannot be bound");
    return m_state.setUserMembers({ { "sn_id", Value(id) }, { "sn_type", Value("fbm") } });
}

Value AmfGateway::inboxAnswer(const AmfCall& call, std::int64_t serverTime)
{
    const std::string& command = call.command;
    if (!m_social.isInboxSeeded()) {
        auto requests = fixture(kRequestsGet);
        auto gardens = fixture(kMuseumLoad);
        m_social.seedInbox(requests ? *requests : Value(), gardens ? *gardens : Value());
    }
    if (Status seeded = ensureSeeded(); !seeded)
        return ReplyEnvelope::refusal(kServerFault, seeded.error());
    if (command == kRequestsGet)
        return m_social.inbox(stringValueOf(m_state.user()["uid"]));
    if (command == kAcceptRequest || command == kIgnoreRequest)
        return m_social.answerInboxRequest(
            stringValueOf(call.arguments.at(0)), command == kAcceptRequest, m_state, serverTime);
    if (command == kChallengesGet)
        return m_social.challengesReceived();
    if (command == kChallengesSend) {
        auto stories = fixture(kStories);
        return m_social.sendChallenge(
            call.arguments, stringValueOf(m_state.user()["uid"]), stories ? (*stories)["dataVO"] : Value());
    }
    if (command == kChallengesAccept || command == kChallengesDecline)
        return m_social.answerChallenge(call.arguments);
    if (command == kMuseumLoad)
        return m_social.loadGarden(call.arguments, m_state, serverTime);
    return m_social.likeGarden(call.arguments, stringValueOf(m_state.user()["uid"]));
}

Value AmfGateway::sendGift(const Value& arguments, std::int64_t serverTime)
{
    if (!ensureSocialSeeded())
        return ReplyEnvelope::refusal(kServerFault, "the social circle starts from the friends.getAllFriends fixture");
    if (Status seeded = ensureSeeded(); !seeded)
        return ReplyEnvelope::refusal(kServerFault, seeded.error());
    // The player's level from the bootstrap's level table and the player's experience.
    auto bootstrap = fixture(kBootstrap);
    const std::int64_t xp = longLongValueOf(m_state.user()["xp"]);
    std::int64_t level = 1;
    if (bootstrap)
        for (const Value& row : (*bootstrap)["dataVO"]["levels"].items())
            if (longLongValueOf(row["required_xp"]) <= xp)
                level = std::max(level, longLongValueOf(row["level"]));
    auto catalogue = fixture(kGiftCatalogue);
    return m_social.sendGift(
        arguments, catalogue ? (*catalogue)["payload"] : Value(), level, serverTime, m_state.user());
}

Value AmfGateway::appFriends(const Value& arguments) const
{
    // The players among the asked Facebook ids, with their experience, from the accounts' fixture.
    // The client sends the network-to-ids dictionary itself as the one argument; a wrapped one
    // ({"sn_type_to_id_arrays": ...}) is read too.
    const Value& first = arguments.at(0);
    const Value& asked
        = first.isKeyed() && first.find("sn_type_to_id_arrays") ? first["sn_type_to_id_arrays"]["fbm"] : first["fbm"];
    auto players = fixture(kAppFriends);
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
    static constexpr const char* kPurses[] = { "ingame_cash", "real_cash", "energy", "xp" };
    if (!arguments.isArray() || arguments.size() < 2 || !arguments.at(1).isKeyed())
        return ReplyEnvelope::refusal(kBadArguments, "user.collectReward takes [event, {total_receivers | game_id}]");
    const std::int64_t event = longLongValueOf(arguments.at(0));
    if (event == kGameEvent) {
        const std::int64_t game = longLongValueOf(arguments.at(1)["game_id"]);
        auto offers = fixture(kPromotionOffers);
        const Value* offer = nullptr;
        if (offers)
            for (const Value& entry : (*offers)["payload"].items())
                if (longLongValueOf(entry["game_id"]) == game)
                    offer = &entry;
        if (!offer)
            return ReplyEnvelope::refusal(kBadArguments, "no promoted game " + std::to_string(game));
        {
            std::lock_guard lock(m_rewardsMutex);
            if (!m_gamesRewarded.insert(game).second)
                return m_state.setUserMembers({});
        }
        // Gold for reward type 2, silver otherwise (as the offers promise).
        const char* purse = longLongValueOf((*offer)["reward_type"]) == 2 ? "real_cash" : "ingame_cash";
        const std::int64_t total = longLongValueOf(m_state.user()[purse]) + longLongValueOf((*offer)["reward_value"]);
        return m_state.setUserMembers({ { purse, Value::integer(total) } });
    }
    if (event != kInviteEmailEvent)
        return ReplyEnvelope::refusal(kBadArguments, "no reward for event " + std::to_string(event));
    const std::int64_t receivers = std::max<std::int64_t>(0, longLongValueOf(arguments.at(1)["total_receivers"]));
    auto bootstrap = fixture(kBootstrap);
    const Value* incentive = nullptr;
    if (bootstrap)
        for (const Value& entry : (*bootstrap)["dataVO"]["incentives"].items())
            if (stringValueOf(entry["event_name"]) == kInviteEmailIncentive)
                incentive = &entry;
    const std::int64_t type = incentive ? longLongValueOf((*incentive)["reward_type"]) : 0;
    if (!incentive || type < 1 || type > 4)
        return m_state.setUserMembers({});
    std::lock_guard lock(m_rewardsMutex);
    std::int64_t& paid = m_rewardsPaid[std::string(kInviteEmailIncentive)];
    const std::int64_t left = std::max<std::int64_t>(0, longLongValueOf((*incentive)["remaining_limit"]) - paid);
    const std::int64_t rewarded = std::min(left, receivers);
    paid += rewarded;
    const char* purse = kPurses[type - 1];
    const std::int64_t total
        = longLongValueOf(m_state.user()[purse]) + rewarded * longLongValueOf((*incentive)["reward_amount"]);
    return m_state.setUserMembers({ { purse, Value::integer(total) } });
}

Value AmfGateway::incentivesLeft() const
{
    Value left = Value::dictionary();
    auto bootstrap = fixture(kBootstrap);
    if (!bootstrap)
        return left;
    std::lock_guard lock(m_rewardsMutex);
    for (const Value& entry : (*bootstrap)["dataVO"]["incentives"].items()) {
        const std::string event = stringValueOf(entry["event_name"]);
        auto paid = m_rewardsPaid.find(event);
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
    if (id.empty() || (type != "gamecenter" && type != "openfeint"))
        return ReplyEnvelope::refusal(
            kBadArguments, "user.setSecondaryNetwork takes [id, \"gamecenter\" | \"openfeint\"]");
    Value networks = Value::array();
    const Value user = m_state.user();
    if (const Value& known = user["secondary_networks"]; known.isArray())
        for (const Value& entry : known.items())
            if (stringValueOf(entry["sn_type"]) != type)
                networks.append(entry.deepCopy());
    networks.append(
        Value::object("SecondaryNetworkMappingVO", Dictionary({ { "sn_id", Value(id) }, { "sn_type", Value(type) } })));
    return m_state.setUserMembers({ { "secondary_networks", std::move(networks) } });
}

bool AmfGateway::isFreeFacebookAccount(const std::string& id) const
{
    auto file = m_content.file(content::kFacebookAccountsFile);
    auto text = file ? readTextFile(*file) : Result<std::string>::failure("no accounts");
    if (id.empty() || !text)
        return false;
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return false;
    auto matches = [&](const nlohmann::json& account) {
        return readJsonField(account, "id", std::string(), content::kFacebookAccountsFile).value == id
            && !account.contains("uid");
    };
    if (matches(json["player"]))
        return true;
    if (json["friends"].is_array())
        for (const auto& account : json["friends"])
            if (matches(account))
                return true;
    return false;
}

} // namespace tessaly::devserver
