/*
 * Keeps the receipt in the action's parameters when built and, on execute, sends it as the single
 * argument of the service call; a failed call is recorded and reported as unhandled.
 */
#include "store/AppStorePurchaseAction.h"

#include "server/Logger/TraceLog.h"

namespace tessaly {

AppStorePurchaseAction::AppStorePurchaseAction(const Args& args)
{
    m_actionParameter = Value::dictionary({ { kReceiptParameter, Value(args.receipt) } });
}

void AppStorePurchaseAction::execute()
{
    // Read from the parameters at send time, so a missing or non-text receipt ends the action
    // unsent.
    const Value* receipt = m_actionParameter.isKeyed() ? m_actionParameter.find(kReceiptParameter) : nullptr;
    TRACE_SCOPE(kTraceInfo, "receipt length={}", receipt && receipt->isString() ? receipt->asString().size() : 0);
    if (!receipt || !receipt->isString())
        return;
    sendServiceCall(kCommand, Value::array({ Value(receipt->asString()) }));
}

bool AppStorePurchaseAction::serviceCallFailure(const Value& reply)
{
    fail(reply);
    return false;
}

} // namespace tessaly
