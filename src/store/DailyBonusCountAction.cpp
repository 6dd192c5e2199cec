/*
 * Collects a daily-bonus day through one server call and screens the reply before its caller sees
 * it. execute() turns the stored parameters into positional arguments; a reply then ends in
 * success() or, when its figures are refused, in the same failure path as a failed call.
 */
#include "store/DailyBonusCountAction.h"

#include "foundation/ConsoleLog.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/player/ReplyFigures.h"
#include "server/player/UserModel.h"
#include "server/vo/UserEntity.h"

namespace tessaly {

DailyBonusCountAction::DailyBonusCountAction(const Args& args)
{
    if (args.dayCount)
        m_actionParameter = Value::dictionary({ { kDayCountKey, Value(*args.dayCount) } });
}

// An absent or null day is left out rather than sent as null: user "42" with day "3" gives ["42",
// "3"], without a day just ["42"].
Value DailyBonusCountAction::argumentsFor(const std::string& userId, const Value& parameters)
{
    Value arguments = Value::array({ Value(userId) });
    if (const Value* day = parameters.isKeyed() ? parameters.find(kDayCountKey) : nullptr; day && !day->isNullish())
        arguments.append(*day);
    return arguments;
}

void DailyBonusCountAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "");
    auto player = server().user();
    const std::string userId = player && player->userId() ? *player->userId() : std::string();
    sendServiceCall(kCommand, argumentsFor(userId, m_actionParameter));
}

void DailyBonusCountAction::serviceCallSuccess(const Value& reply)
{
    TRACE_SCOPE(kTraceInfo, "");
    const auto player = server().user();
    const auto entity = recordFrom<UserEntity>(reply["dataVO"]["user_entity"]);
    // Without a player or a user entity the figures go unchecked and the reply is still handed on
    // as a success, so the caller has to cope with a missing entity.
    if (player && entity) {
        const ReplyFigures figures { ReplyFigures::sent(entity->xp), ReplyFigures::sent(entity->energy),
            ReplyFigures::sent(entity->max_energy), ReplyFigures::sent(entity->ingame_cash),
            ReplyFigures::sent(entity->real_cash) };
        if (auto why = ReplyFigureRules::refusedForPlayer(figures)) {
            TRACE(kTraceErr, "the daily bonus's reply is refused: {}", *why);
            serviceCallFailure(reply); // may free this action
            return;
        }
    }
    success(reply);
}

bool DailyBonusCountAction::serviceCallFailure(const Value& reply)
{
    ConsoleLog::error(std::string(kCommand) + " failed: " + reply["errorVO"].describe());
    return fail(reply);
}

} // namespace tessaly
