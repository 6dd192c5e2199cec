/*
 * Sends the material and upgrade commands and feeds what their replies carry into the session's
 * models. Each execute() turns the action's parameters into one service call. The two
 * serviceCallSuccess overrides update the models first and call success() last, so a caller that
 * reads the inventory on success finds the new one. Both rely on applyNonplaceableInventory, which
 * leaves the model as it was when the reply lacks a usable list.
 */
#include "garden/hud/MaterialActions.h"

#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/player/UserModel.h"
#include "server/vo/RecordFields.h"
#include "server/vo/SimpleUserVO.h"
#include "server/vo/UserNonPlaceableVO.h"

namespace tessaly {

namespace {

constexpr const char* kPayload = "payload";
constexpr const char* kInventory = "nonplaceable_inventory";
constexpr const char* kSimpleUser = "simpleUserVO";

// The returned pointer points into the reply, so it may be used only while the reply lives. A null
// member counts as missing: {"payload": {"simpleUserVO": null}} gives nullptr, just as an empty
// payload does.
const Value* payloadMember(const Value& reply, const char* key)
{
    const Value* payload = reply.isKeyed() ? reply.find(kPayload) : nullptr;
    if (!payload || !payload->isKeyed())
        return nullptr;
    const Value* member = payload->find(key);
    return member && !member->isNullish() ? member : nullptr;
}

} // namespace

void applyNonplaceableInventory(ServerSession& server, const Value& reply)
{
    const Value* inventory = payloadMember(reply, kInventory);
    // An empty array passes this test and is applied as a real answer.
    if (!inventory || !inventory->isArray())
        return;
    if (auto game = server.model<GameModel>())
        game->updateNonplaceableInventory(recordsOf<UserNonPlaceableVO>(*inventory));
}

void GetMaterialsAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "id={}", actionId());
    sendServiceCall(kCommand, Value::array());
}

void GetNonPlaceableInventoryAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "id={}", actionId());
    sendServiceCall(kCommand, Value::array());
}

void GetNonPlaceableInventoryAction::serviceCallSuccess(const Value& reply)
{
    applyNonplaceableInventory(server(), reply);
    // Read apart from the inventory, so a reply with only one of the two still updates that one.
    if (const Value* stats = payloadMember(reply, kSimpleUser)) {
        auto record = recordFrom<SimpleUserVO>(*stats);
        auto player = server().user();
        if (record && player)
            player->setSimpleUserVO(*record);
    }
    success(reply); // may free this action
}

UpgradeStageAction::UpgradeStageAction(const Args& args)
{
    m_actionParameter
        = Value::dictionary({ { kMdid, args.mdid }, { kToStage, args.toStage }, { kMoneyCharged, args.moneyCharged } });
}

void UpgradeStageAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "id={}", actionId());
    Value record = Value::dictionary({
        { kMdid, m_actionParameter[kMdid] },
        { kToStage, m_actionParameter[kToStage] },
        { kMoneyCharged, m_actionParameter[kMoneyCharged] },
    });
    sendServiceCall(kCommand, std::move(record));
}

void UpgradeStageAction::serviceCallSuccess(const Value& reply)
{
    applyNonplaceableInventory(server(), reply);
    success(reply); // may free this action
}

SendMaterialRequestAction::SendMaterialRequestAction(Args args)
{
    m_actionParameter
        = Value::dictionary({ { kGifts, std::move(args.gifts) }, { kNeighbours, std::move(args.neighbours) } });
}

void SendMaterialRequestAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "id={}", actionId());
    // Sent by position, not by key: materials first, then neighbours. Swapping them would change
    // the meaning of the call.
    sendServiceCall(kCommand, Value::array({ m_actionParameter[kGifts], m_actionParameter[kNeighbours] }));
}

} // namespace tessaly
