/*
 * Keeps each requested popup in one list, in call order and with duplicates, and answers counts by
 * searching that list.
 */
#include "app/fakes/RecordingAppPopups.h"

#include "server/Backend/ProcessExit.h"

#include <algorithm>

namespace tessaly {

void RecordingAppPopups::showPopup(const std::string& className, const Value& data)
{
    m_popups.push_back({ className, data });
}

void RecordingAppPopups::showForceRestartPopup()
{
    m_popups.push_back({ kForceRestartPopup, {} });
}

int RecordingAppPopups::count(const std::string& className) const
{
    return static_cast<int>(
        std::count_if(m_popups.begin(), m_popups.end(), [&](const Popup& p) { return p.className == className; }));
}

void RecordingAppPopups::dismissForceRestartPopup()
{
    // Does nothing unless that popup was recorded first; the record itself is not removed.
    if (count(kForceRestartPopup) > 0)
        ProcessExit::end(FatalCause::ForcedRestart);
}

} // namespace tessaly
