#include "app/links/GardenBars.h"

#include "server/Logger/TraceLog.h"

namespace tessaly {

void GardenBars::updateReputation()
{
    TRACE_LINE(kTraceInfo, "reputation refresh (no top bar yet)");
}

void GardenBars::updateReputationGainWithAddedValue()
{
    TRACE_LINE(kTraceInfo, "reputation gain refresh (no top bar yet)");
}

void GardenBars::showBottomHud()
{
    TRACE_LINE(kTraceInfo, "bottom bar shown (no bottom bar yet)");
}

void GardenBars::hideBottomHud()
{
    TRACE_LINE(kTraceInfo, "bottom bar hidden (no bottom bar yet)");
}

void GardenBars::showGardenBars()
{
    TRACE_LINE(kTraceInfo, "garden bars back (no garden bars yet)");
}

} // namespace tessaly
