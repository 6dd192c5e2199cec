#include "app/startup/NotificationInterceptor.h"

#include "foundation/NotificationCenter.h"
#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"

#include <string_view>

namespace tessaly {

bool NotificationInterceptor::isTraced(std::string_view name)
{
    return toLowerAscii(name) != toLowerAscii(PerformanceDelegate::kCountFrameNotification);
}

void NotificationInterceptor::setupNotificationInterceptor(NotificationCenter& center)
{
    // The hook sees the post before any observer; the name alone is traced, never the user
    // information, which may carry tokens.
    center.setPostHook([](const Notification& notification) {
        if (isTraced(notification.name))
            TRACE_LINE(kTraceVerb, "name={}", notification.name);
    });
}

} // namespace tessaly
