/*
 * Opens the scene selection through the HOGManager for a script and reports the open panel's tab
 * and pages. The panel is looked up by class name at each state query, so the answer follows what
 * is open then.
 */
#include "app/SceneSelectSteps.h"

#include "app/ViewManager.h"
#include "app/script/ScriptContext.h"
#include "app/script/ScriptPlayer.h"
#include "app/script/ScriptStepRegistry.h"
#include "hog/play/SceneSelectPanel.h"
#include "hog/scene/HOGManager.h"

#include <optional>
#include <string>

namespace tessaly {

namespace {

Value selectState()
{
    auto panel = std::dynamic_pointer_cast<SceneSelectPanel>(
        ViewManager::sharedInstance()->getPopupIfOpen(SceneSelectPanel::kClassName));
    // A null Value stands for a selection that is not open, so a script can tell it from an open
    // one.
    if (!panel)
        return Value();
    return Value::dictionary(
        { { "tab", panel->m_currentTab }, { "page", panel->currentPage }, { "pages", panel->pages } });
}

} // namespace

void SceneSelectSteps::attach(ScriptPlayer& player)
{
    player.registry().add("select-panel",
        { "select-panel [STID]",
            [](const ScriptCommand& c) {
                return c.args.size() <= 1 ? Status() : Status::failure("takes at most a story id");
            },
            [](ScriptContext& context, const ScriptCommand& c) {
                // With no word the story id is passed as nullopt, not as an empty string.
                HOGManager::sharedInstance()->startSelectPanel(
                    c.args.empty() ? std::nullopt : std::optional<std::string>(c.args[0]));
                context.pump();
                return Status();
            } });
    player.context().setStateProvider("sceneSelect", selectState);
}

} // namespace tessaly
