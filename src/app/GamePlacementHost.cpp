/*
 * Serves building placement from the rest of the game: popups go to the shared view manager, texts
 * to the text store and the language folder to the program settings, while award effects and
 * reputation refreshes only write a trace line.
 */
#include "app/GamePlacementHost.h"

#include "app/ViewManager.h"
#include "server/Logger/TraceLog.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/texts/UITextManager.h"

namespace tessaly {

void GamePlacementHost::addAwardEffect(float x, float z, double delay, int effect, int icon, const std::string& text)
{
    TRACE_LINE(
        kTraceInfo, "award effect {} at ({}, {}) after {} s, effect {}, icon {}", text, x, z, delay, effect, icon);
}

void GamePlacementHost::showPopup(const std::string& className, const Value& data)
{
    // With no view manager the request is dropped without an error.
    if (auto views = ViewManager::sharedInstance())
        views->showPopup(className, nullptr, data);
}

std::string GamePlacementHost::uiText(const std::string& key, const std::string& className) const
{
    // A missing text comes back as its key.
    return UITextManager::getUITextByKey(key, className).value_or(key);
}

void GamePlacementHost::updateReputationGain()
{
    TRACE_LINE(kTraceInfo, "reputation gain refresh (no top bar yet)");
}

// Fixed when the program is built, by TESSALY_DEVELOPER_BUILD; no setting changes it at run time.
bool GamePlacementHost::isDeveloperBuild() const
{
#ifdef TESSALY_DEVELOPER_BUILD
    return true;
#else
    return false;
#endif
}

std::string GamePlacementHost::languageFolder() const
{
    return ProgramSettings::languageFolder();
}

} // namespace tessaly
