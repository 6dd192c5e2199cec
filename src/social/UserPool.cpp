#include "social/UserPool.h"

#include "server/Logger/TraceLog.h"

namespace tessaly {

std::shared_ptr<UserPool> UserPool::sharedInstance()
{
    static auto instance = std::make_shared<UserPool>();
    return instance;
}

void UserPool::didReceiveMemoryWarning()
{
    TRACE_LINE(kTraceInfo, "dropping {} cached photos", m_photos.size());
    m_photos.clear();
}

} // namespace tessaly
