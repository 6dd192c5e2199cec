#pragma once

#include "foundation/Value.h"

#include <string>

namespace tessaly {

// A wall post of the wonder-complete box.
struct WonderPost {
    std::string body; // left unset by the post builder
    std::string linkBody;
    std::string link;
    std::string linkTitle;
    std::string image;
};

// What the placement confirmation reaches outside the garden beyond the edit host: the view
// manager's award effects and popups, the top bar, the scene coordinator, the wonder-complete box
// and the two ways to share. The composition root gives the real one.
class IPlacementHost {
public:
    virtual ~IPlacementHost() = default;

    // A floating label at a garden cell (x, z).
    virtual void addAwardEffect(float x, float z, double delay, int effect, int icon, const std::string& text) = 0;
    // A popup by class name with its data ("CompleteWonderPopUp", "CompleteAllConstructionPopup").
    virtual void showPopup(const std::string& className, const Value& data) = 0;
    // The shortage popup of a currency (NotEnoughGoldSilverPopUp's type).
    virtual void showShortage(int type) = 0;
    // The top bar's reputation overlay and gain.
    virtual void updateReputationGain() = 0;
    // The scene coordinator looks for newly reached scenes.
    virtual void newSceneUnlockCheck(int reputation, int pending, bool completeBuilding) = 0;
    virtual bool secondAnubisHandled() const = 0;
    // Buying the wonder to unlock is a developer's tool.
    virtual bool isDeveloperBuild() const = 0;

    // The wonder-complete message box (its buttons come back through onButtonClick).
    virtual void showWonderCompletePopUp(const std::string& title, const std::string& image) = 0;
    virtual void closeWonderCompletePopUp() = 0;
    virtual void showPostPreview(const WonderPost& post, const std::string& linkTitle) = 0;
    virtual std::string languageFolder() const = 0;
    // The content address the stream manager picks for an asset key.
    virtual std::string decideWhichUrl(const std::string& key) const = 0;
    // The microblog client: posts at once, NO when not logged in or its authorisation expired.
    virtual bool microblogPost(const std::string& text, const std::string& imageUrl) = 0;
    // The social facade, provider 1.
    virtual bool isSocialLoggedIn() const = 0;
    virtual void uploadGardenPicture() = 0;
    virtual void postToFirstBoard(const WonderPost& post) = 0;
    virtual void logViralMessage() = 0;
    // The social popup on its login tab.
    virtual void showSocialLogin() = 0;
};

} // namespace tessaly
