/*
 * The constructor stores the friend's id under kVisitorKey and execute() reads it back as the
 * call's only argument, so the parameters must be set first.
 */
#include "server/modelInterface/UserLikeGardenAction.h"

#include "amf/AmfOptions.h"
#include "server/Logger/TraceLog.h"

namespace tessaly {

UserLikeGardenAction::UserLikeGardenAction(const Args& args)
{
    m_actionParameter = Value::dictionary({ { kVisitorKey, args.visitor ? Value(*args.visitor) : Value() } });
}

void UserLikeGardenAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "self={}", fmt::ptr(this));
    sendServiceCall(kCommand, Value::array({ m_actionParameter[kVisitorKey] }), kParserTypeRecords);
}

} // namespace tessaly
