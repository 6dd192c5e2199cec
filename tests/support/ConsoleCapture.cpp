/*
 * Swaps its own hook into the process's ConsoleLog on construction and puts the replaced one back
 * on destruction, so nested captures must end in reverse order. One mutex guards the gathered
 * lines, which the hook appends to and the readers scan or copy.
 */
#include "ConsoleCapture.h"

namespace tessaly::test {

ConsoleCapture::ConsoleCapture()
{
    // The replaced hook is kept but not called, so an outer capture misses these lines.
    m_previous = ConsoleLog::setCaptureHook([this](LogLevel level, const std::string& text) {
        std::lock_guard lock(m_mutex);
        m_lines.push_back({ level, text });
    });
}

ConsoleCapture::~ConsoleCapture()
{
    ConsoleLog::setCaptureHook(std::move(m_previous));
}

std::vector<ConsoleCapture::Line> ConsoleCapture::lines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

// An empty part matches the first line, so the answer is then false only when nothing was
// captured.
bool ConsoleCapture::contains(std::string_view part) const
{
    std::lock_guard lock(m_mutex);
    for (const Line& line : m_lines)
        if (line.text.find(part) != std::string::npos)
            return true;
    return false;
}

bool ConsoleCapture::contains(LogLevel level, std::string_view part) const
{
    std::lock_guard lock(m_mutex);
    for (const Line& line : m_lines)
        if (line.level == level && line.text.find(part) != std::string::npos)
            return true;
    return false;
}

void ConsoleCapture::clear()
{
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

} // namespace tessaly::test
