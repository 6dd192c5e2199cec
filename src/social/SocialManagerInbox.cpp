// The social manager's answers to inbox requests: what each request-answer kind does when its
// reply comes back.

#include "server/WireKinds.h"
#include "social/SocialManager.h"
#include "social/SocialSession.h"

#include "foundation/ApplicationHome.h"
#include "foundation/PropertyList.h"
#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/player/ServerAmounts.h"
#include "server/player/UserModel.h"
#include "server/vo/BaseUserVO.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MissionVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "server/vo/RecordFields.h"
#include "server/vo/SceneVO.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "social/FriendModel.h"
#include "social/GiftManager.h"
#include "social/ISocialGameHost.h"
#include "social/ISocialManagerHost.h"
#include "social/RequestInboxVO.h"
#include "social/SocialActions.h"
#include "social/SocialCellView.h"

namespace tessaly {

namespace {

// The index of the request with that id in a list, or none.
std::optional<std::size_t> indexOfRequest(const std::vector<Value>& list, int requestId)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (intValueOf(list[i]["request_id"]) == requestId)
            return i;
    return std::nullopt;
}

void markDone(std::vector<Value>& list, std::size_t index)
{
    Value entry = list[index].isKeyed() ? list[index].deepCopy() : Value::dictionary();
    entry.set(RequestInboxVO::kInProgressKey, Value::integer(RequestInboxVO::kAnswerDone));
    list[index] = std::move(entry);
}

std::string senderUidOf(const Value& request)
{
    const Value& sender = request["sender"];
    if (auto user = sender.recordAs<BaseUserVO>())
        return user->userId.value_or("");
    return stringValueOf(sender["uid"]);
}

// Server time of the last gift the player sent to that neighbour, when the gift file has one.
std::optional<double> lastGiftSentTo(const std::string& uid)
{
    auto home = ApplicationHome::current();
    if (!home || uid.empty())
        return std::nullopt;
    const auto path = home->cachesFolder() / GiftStamps::kFileName;
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return std::nullopt;
    auto file = PropertyList::fromFile(path);
    if (!file || !file->isKeyed()) {
        TRACE_LINE(kTraceWarn, "the gift time file is unreadable; every gift may be returned");
        return std::nullopt;
    }
    const Value* sent = file->find(uid);
    if (!sent || sent->isNullish())
        return std::nullopt;
    return doubleValueOf(*sent);
}

// The notice of a gift accepted: its title, and the words for a gift the lists do not name.
constexpr const char* kGiftReceivedTexts = "GiftReceived";

// Takes what an accepted gift gives; false when the reply lacks what it gives (nothing taken).
bool takeGift(ServerSession& server, const Value& data)
{
    auto user = server.user();
    if (!user || !data.isKeyed())
        return true;
    const std::string type = stringValueOf(data["gift_type"]);
    if (type == "1") {
        auto definition = recordFrom<DecorationVO>(data["d_vo"]);
        auto placed = recordFrom<MuseumDecorationVO>(data["md_vo"]);
        if (definition && definition->kind.value_or("") == wireText(DecorationKind::Material))
            return true; // a material: not a building of the garden
        if (!definition || !placed) {
            TRACE_LINE(kTraceErr, "building gift {} answered without its {}: nothing added",
                stringValueOf(data["gift_id"]), definition ? "md_vo" : "d_vo");
            return false;
        }
        if (auto game = server.model<GameModel>())
            game->setDecorationDictionary({ definition });
        user->addToUserMuseumDecorationList(placed);
        user->moveToInventoryWithMuseum(placed);
    } else if (type == "3") {
        const std::string id = stringValueOf(data["gift_id"]);
        // A gift of energy was given by the server itself: the reply's progress record brings
        // the energy, and nothing is added here.
        if (data.find("energy"))
            return true;
        if (id == "1")
            user->setEnergyCans(addServerAmount(user->energyCans(), 1, "the gift's energy cans"));
        else if (id == "5")
            user->setThermometer(addServerAmount(user->thermometer(), 1, "the gift's thermometers"));
        else if (id == "6")
            user->setGoggles(addServerAmount(user->goggles(), 1, "the gift's goggles"));
    }
    return true;
}

} // namespace

std::shared_ptr<ISocialGameHost> ISocialGameHost::installed()
{
    return SocialSession::currentGameHost();
}

void SocialManager::inboxAnswered(int kind, const Value& reply)
{
    auto friends = friendModel();
    const int requestId = SocialRequestAnswer::requestIdOf(reply);
    switch (kind) {
    case kNeighbourAccepted: {
        auto list = friends->pendingUserRequestInboxVOList();
        if (auto at = indexOfRequest(list, requestId)) {
            markDone(list, *at);
            friends->setPendingUserRequestInboxVOList(std::move(list));
        }
        currentProcessedRequestId = -1;
        break;
    }
    case kNeighbourIgnored:
    case kChallengeIgnored: {
        const bool neighbour = kind == kNeighbourIgnored;
        auto list = neighbour ? friends->pendingUserRequestInboxVOList() : friends->challengeList();
        if (auto at = indexOfRequest(list, requestId)) {
            list.erase(list.begin() + std::ptrdiff_t(*at));
            if (neighbour)
                friends->setPendingUserRequestInboxVOList(std::move(list));
            else
                friends->setChallengeList(std::move(list));
        }
        break;
    }
    case kMaterialAnswered: {
        auto list = friends->materialRequestList();
        if (auto at = indexOfRequest(list, requestId)) {
            list.erase(list.begin() + std::ptrdiff_t(*at));
            friends->setMaterialRequestList(std::move(list));
        }
        break;
    }
    case kChallengeAccepted:
        if (!challengeAccepted(requestId))
            return;
        break;
    case kGiftAccepted: giftAccepted(requestId, reply); break;
    default: break;
    }
    inboxTail(kind);
}

void SocialManager::inboxTail(int kind)
{
    if (views() && views()->isPopupVisible(names::kSocialPopUp))
        NotificationCenter::defaultCenter().post(
            kUpdateSocialData, nullptr, Value::dictionary({ { "actionId", Value::integer(kind) } }));
    // The badge follows each answer at once, not only the inbox's next reload.
    if (auto host = managerHost())
        host->updateMessageCountInBottomHud();
    startOrResetTimer();
}

bool SocialManager::challengeAccepted(int requestId)
{
    auto friends = friendModel();
    auto host = gameHost();
    if (host)
        host->hideHOGScene();
    auto list = friends->challengeList();
    auto at = indexOfRequest(list, requestId);
    if (at) {
        markDone(list, *at);
        friends->setChallengeList(list);
    }
    auto hog = server().missions();
    const int missionId = at ? intValueOf(list[*at]["mission_id"]) : 0;
    auto mission
        = hog && at && !hog->getStoryIdWithMissionId(missionId).empty() ? hog->getMissionVO(missionId) : nullptr;
    if (mission) {
        auto user = server().user();
        const int energy = user ? user->energy() : 0;
        if (energy < intValue(mission->energy_cost.value_or("0"))) {
            if (auto views = this->views())
                views->showPopup(names::kNotEnoughEnergyPopUp, nullptr);
            // The answer is over: its pending count goes back and the inbox refreshes as after
            // any answer, while the challenge stays listed for a later try.
            startOrResetTimer();
            return false;
        }
        auto scene = mission->sceneRecord();
        Value start = Value::dictionary(
            { { "sceneName", scene ? fieldValue(scene->name) : Value() }, { "mid", fieldValue(mission->mid) },
                { "sceneURL", scene ? fieldValue(scene->background_path) : Value() } });
        if (host)
            host->startHOGScene(start);
        else
            TRACE_LINE(kTraceWarn, "challenge scene of mission {} not started: no game host", missionId);
    }
    if (at) {
        list.erase(list.begin() + std::ptrdiff_t(*at));
        friends->setChallengeList(std::move(list));
    }
    if (auto popup = views() ? views()->getPopupIfOpen(names::kSocialPopUp) : nullptr)
        popup->close();
    return true;
}

void SocialManager::giftAccepted(int requestId, const Value& reply)
{
    const Value& data = reply["payload"]["data"];
    // A gift whose reply lacks it stays unanswered in the list; the inbox reload that follows
    // shows what the server kept.
    if (!data.isNullish() && !takeGift(server(), data))
        return;
    auto friends = friendModel();
    auto list = friends->giftsList();
    auto at = indexOfRequest(list, requestId);
    if (!at)
        return;
    if (!data.isNullish()) {
        // The player sees what came, over the open popup: the row may leave the list at once.
        std::string what = SocialCellView::giftTitle(server(), list[*at]);
        if (what.empty())
            what = BasePanel::panelText(2, kGiftReceivedTexts);
        if (auto views = this->views())
            views->showReceivedNotice(BasePanel::panelText(1, kGiftReceivedTexts), what);
    }
    markDone(list, *at);
    auto game = server().model<GameModel>();
    auto sent = lastGiftSentTo(senderUidOf(list[*at]));
    const double now = game ? double(game->m_currentServerTime) : 0.0;
    if (sent && now - *sent <= 86400.0) {
        list.erase(list.begin() + std::ptrdiff_t(*at));
    } else {
        Value entry = list[*at];
        entry.set("canReturnFavor", true);
        list[*at] = entry;
    }
    friends->setGiftsList(std::move(list));
}

} // namespace tessaly
