#include "app/links/GamePlacementHost.h"

#include "garden/world/CompleteWonderPopUp.h"
#include "server/Logger/TraceLog.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/texts/UITextManager.h"
#include "shell/ViewManager.h"
#include "shell/popups/GenericPopUp.h"
#include "shell/popups/GenericPopUpDelegate.h"

namespace tessaly {

namespace {

// Hands a generic popup's button ids on; the box's ids are the ones the edit mode knows.
class ButtonRelay final : public GenericPopUpDelegate {
public:
    explicit ButtonRelay(std::function<void(int)> buttons)
        : m_buttons(std::move(buttons))
    {
    }
    void onButtonClick(Control*, int buttonId, GenericPopUp&) override
    {
        if (m_buttons)
            m_buttons(buttonId);
    }

private:
    std::function<void(int)> m_buttons;
};

} // namespace

void GamePlacementHost::setWonderButtons(std::function<void(int)> buttons)
{
    m_wonderButtons = std::make_shared<ButtonRelay>(std::move(buttons));
}

void GamePlacementHost::showWonderCompletePopUp(const std::string& title, const std::string& image)
{
    GenericPopUp::showWonderCompletePopUp(title, image, m_wonderButtons);
}

void GamePlacementHost::closeWonderCompletePopUp()
{
    GenericPopUp::closeGenericPopup();
}

void GamePlacementHost::addAwardEffect(float x, float z, double delay, int effect, int icon, const std::string& text)
{
    TRACE_LINE(
        kTraceInfo, "award effect {} at ({}, {}) after {} s, effect {}, icon {}", text, x, z, delay, effect, icon);
}

void GamePlacementHost::showPopup(const std::string& className, const Value& data)
{
    auto views = ViewManager::sharedInstance();
    if (!views)
        return;
    auto panel = views->showPopup(className, nullptr, data);
    // The wonder popup fills its texts and thumbnail only when told, once it is open.
    if (auto wonder = std::dynamic_pointer_cast<CompleteWonderPopUp>(panel)) {
        wonder->loadImage();
        wonder->updateUI();
    }
}

std::string GamePlacementHost::uiText(const std::string& key, const std::string& className) const
{
    return UITextManager::getUITextByKey(key, className).value_or(key);
}

void GamePlacementHost::updateReputationGain()
{
    TRACE_LINE(kTraceInfo, "reputation gain refresh (no top bar yet)");
}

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
