#include "server/boot/StartupCommandAction.h"

#include "server/Logger/TraceLog.h"

namespace tessaly {

StartupCommandAction::StartupCommandAction(std::string command, Value arguments)
    : m_command(std::move(command))
    , m_arguments(std::move(arguments))
{
}

void StartupCommandAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "command={}", m_command);
    // Arguments given by the caller replace the fixed ones.
    sendServiceCall(m_command, m_actionParameter.isArray() ? m_actionParameter : m_arguments);
}

} // namespace tessaly
