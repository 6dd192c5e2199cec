/*
 * Shows the panel that stands before a blitz round. After initWithNibName() succeeds, its owner
 * adds the view to a layer, and either button ends in startRound(), which removes the panel and
 * emits blitzStarted. The coordinator is held weakly: once it is gone, a tap still removes the
 * panel but starts nothing.
 */
#include "hog/play/BlitzGameStartPopUp.h"

#include "foundation/UserDefaults.h"
#include "hog/scene/HOGManager.h"
#include "hog/scene/HogBottomHudController.h"
#include "hog/scene/SceneSession.h"
#include "server/Logger/TraceLog.h"
#include "server/texts/UITextManager.h"
#include "shell/LayoutRoot.h"
#include "shell/ViewManager.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"

namespace tessaly {

BlitzGameStartPopUp::BlitzGameStartPopUp(std::weak_ptr<HOGManager> coordinator)
    : m_coordinator(std::move(coordinator))
{
    outlet("m_title", m_title);
    outlet("m_description", m_description);
    outlet("m_start", m_start);
    action("startButtonPressed:", [this](Control&) { startButtonPressed(); });
    action("closeButtonClicked:", [this](Control&) { closeButtonClicked(); });
}

bool BlitzGameStartPopUp::initWithNibName()
{
    auto loadedRoot = loadLayoutRoot(kLayoutName, *this);
    if (!loadedRoot) {
        return false;
    }
    if (!isViewLoaded())
        setView(loadedRoot);
    auto panel = view();
    ViewManager::setCustomFontAndShadow(*panel);
    const Size size = panel->frame().size;
    // Integer halving drops an odd point: a screen 1025 wide and a panel 400 wide give x = 512 -
    // 200 = 312. Vertically the centre is fixed at 384.
    panel->setFrame(
        { { double(int(ViewManager::screenWidthPoints()) / 2) - size.width * 0.5, double(768 / 2) - size.height * 0.5 },
            size });
    // Pointers to the members let the loop skip a label the layout did not supply.
    const std::pair<std::shared_ptr<Label>*, const char*> texts[]
        = { { &m_title, "1" }, { &m_description, "2" }, { &m_start, "3" } };
    for (const auto& [label, key] : texts)
        if (*label)
            (*label)->setText(UITextManager::getPanelTextByKey(key, kLayoutName).value_or(""));
    return true;
}

void BlitzGameStartPopUp::startRound()
{
    if (isViewLoaded())
        view()->removeFromSuperview();
    if (auto coordinator = m_coordinator.lock())
        coordinator->scenes().signals().blitzStarted.emit();
}

void BlitzGameStartPopUp::startButtonPressed()
{
    auto defaults = UserDefaults::standardUserDefaults();
    // The setting must be stored as well as true, so one never saved plays no music here.
    if (defaults && defaults->contains(std::string(AudioManager::kMusicOnKey))
        && defaults->boolForKey(std::string(AudioManager::kMusicOnKey)))
        if (auto coordinator = m_coordinator.lock())
            coordinator->playMusicLoop(kMusicTrack);
    TRACE_LINE(kTraceInfo, "Start Button Clicked.");
    startRound();
}

void BlitzGameStartPopUp::closeButtonClicked()
{
    TRACE_LINE(kTraceInfo, "close Button Clicked.");
    startRound();
}

} // namespace tessaly
