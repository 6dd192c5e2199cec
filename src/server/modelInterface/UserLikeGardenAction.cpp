#include "server/modelInterface/UserLikeGardenAction.h"

#include "amf/AmfOptions.h"
#include "server/Logger/TraceLog.h"

namespace tessaly {

void UserLikeGardenAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "self={}", fmt::ptr(this));
    sendServiceCall(kCommand, Value::array({ m_actionParameter[kVisitorKey] }), kParserTypeRecords);
}

} // namespace tessaly
