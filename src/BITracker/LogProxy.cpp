/*
 * Discards log text and any log function passed in; only traceIt writes to the console, skipping a
 * null text.
 */
#include "BITracker/LogProxy.h"

#include "foundation/ConsoleLog.h"

namespace tessaly {

void LogProxy::log(std::string_view) { }

void LogProxy::setLogFunction(LogFunction, const void*) { }

LogProxy::TraceFunction LogProxy::getTraceFunc()
{
    return &LogProxy::traceIt;
}

void LogProxy::traceIt(const char* text)
{
    if (text)
        ConsoleLog::info(text);
}

} // namespace tessaly
