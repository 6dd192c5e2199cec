#pragma once

#include "garden/world/IPlacementHost.h"

#include <functional>
#include <memory>

namespace tessaly {

class GenericPopUpDelegate;

// The placement confirmation's way out of the garden in the game: popups through the view
// manager, texts through the text store, the edition's language folder. The award effects, the
// top bar, the scene unlock check and the share clients answer as absent until their subsystems
// join (each a trace line).
class GamePlacementHost final : public IPlacementHost {
public:
    void addAwardEffect(float x, float z, double delay, int effect, int icon, const std::string& text) override;
    void showPopup(const std::string& className, const Value& data) override;
    std::string uiText(const std::string& key, const std::string& className) const override;
    void updateReputationGain() override;
    bool isDeveloperBuild() const override;
    std::string languageFolder() const override;
    void showWonderCompletePopUp(const std::string& title, const std::string& image) override;
    void closeWonderCompletePopUp() override;

    // Where the wonder-complete box's buttons go (the edit mode's onButtonClick).
    void setWonderButtons(std::function<void(int)> buttons);

private:
    std::shared_ptr<GenericPopUpDelegate> m_wonderButtons;
};

} // namespace tessaly
