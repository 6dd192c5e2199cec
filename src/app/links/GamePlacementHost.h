#pragma once

#include "garden/world/IPlacementHost.h"

#include <functional>
#include <memory>

namespace tessaly {

class GenericPopUpDelegate;
class Image;
class World;

// The placement confirmation's way out of the garden in the game: award effects and popups
// through the view manager, the scene coordinator's unlock check, the world's stream manager for
// addresses, the microblog client, the social network facade (provider 1: its login, its first
// board, the garden picture upload), the post preview and the tracker. The top bar and the
// tutorial's flags are not in the game yet: they answer as absent (an action with a trace line).
class GamePlacementHost final : public IPlacementHost {
public:
    // The world whose stream manager decides addresses (the program's garden world when unset).
    explicit GamePlacementHost(std::function<World*()> world = {});

    void addAwardEffect(float x, float z, double delay, int effect, int icon, const std::string& text) override;
    void showPopup(const std::string& className, const Value& data) override;
    void showShortage(int type) override;
    void updateReputationGain() override;
    void newSceneUnlockCheck(int reputation, int pending, bool completeBuilding) override;
    bool secondAnubisHandled() const override;
    bool isDeveloperBuild() const override;
    void showWonderCompletePopUp(const std::string& title, const std::string& image) override;
    void closeWonderCompletePopUp() override;
    void showPostPreview(const WonderPost& post, const std::string& linkTitle) override;
    std::string languageFolder() const override;
    std::string decideWhichUrl(const std::string& key) const override;
    bool microblogPost(const std::string& text, const std::string& imageUrl) override;
    bool isSocialLoggedIn() const override;
    void uploadGardenPicture() override;
    void postToFirstBoard(const WonderPost& post) override;
    void logViralMessage() override;
    void showSocialLogin() override;

    // Where the wonder-complete box's buttons go (the edit mode's onButtonClick).
    void setWonderButtons(std::function<void(int)> buttons);
    // The picture of the garden the wonder share uploads (the game's edit mode gives the main
    // screen's snapshot); none when unset or when there is no picture to take.
    using GardenPicture = std::function<std::shared_ptr<const Image>()>;
    void setGardenPicture(GardenPicture picture) { m_gardenPicture = std::move(picture); }

private:
    World* world() const;
    std::shared_ptr<const Image> gardenPicture() const;

    std::function<World*()> m_world;
    std::shared_ptr<GenericPopUpDelegate> m_wonderButtons;
    GardenPicture m_gardenPicture;
};

} // namespace tessaly
