#pragma once

#include "server/Logger/TraceLogger.h"

#include <fmt/format.h>

#include <string_view>
#include <utility>

namespace tessaly {

// Traces one scope: an enter line when created, a leave line with the elapsed time when it
// ends. The message is formatted once, with compile-time checked fmt arguments; function and
// file names go in as data. Messages are only formatted when their level would be written.
class ScopeTrace {
public:
    template <class... Args>
    ScopeTrace(
        int level, const char* function, const char* file, int line, fmt::format_string<Args...> format, Args&&... args)
        : ScopeTrace(TraceLogger::shared(), level, function, file, line, format, std::forward<Args>(args)...)
    {
    }

    template <class... Args>
    ScopeTrace(TraceLogger& logger, int level, const char* function, const char* file, int line,
        fmt::format_string<Args...> format, Args&&... args)
        : m_logger(&logger)
    {
        if (logger.wouldWrite(level))
            logger.enter(m_record, level, function, file, line, fmt::format(format, std::forward<Args>(args)...));
        else
            logger.enter(m_record, level, function, file, line, {});
    }

    ~ScopeTrace() { m_logger->leave(m_record); }

    ScopeTrace(const ScopeTrace&) = delete;
    ScopeTrace& operator=(const ScopeTrace&) = delete;

    template <class... Args> void log(int level, int line, fmt::format_string<Args...> format, Args&&... args)
    {
        if (m_logger->wouldWrite(level))
            m_logger->logInScope(m_record, level, line, fmt::format(format, std::forward<Args>(args)...));
    }

    const ScopeRecord& record() const { return m_record; }

private:
    TraceLogger* m_logger;
    ScopeRecord m_record;
};

} // namespace tessaly
