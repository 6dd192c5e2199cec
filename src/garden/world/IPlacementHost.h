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
// manager's award effects and popups, the top bar, the scene coordinator, the texts, the
// wonder-complete box and the two ways to share. The composition root gives the real one; every
// default does nothing (or answers NO), so a stand-in fills only what it records.
class IPlacementHost {
public:
    virtual ~IPlacementHost() = default;

    // A floating label at a garden cell (x, z).
    virtual void addAwardEffect(float x, float z, double delay, int effect, int icon, const std::string& text)
    {
        (void)x, (void)z, (void)delay, (void)effect, (void)icon, (void)text;
    }
    // A popup by class name with its data ("NotEnoughGoldSilverPopUp", "CompleteWonderPopUp",
    // "CompleteAllConstructionPopup").
    virtual void showPopup(const std::string& className, const Value& data) { (void)className, (void)data; }
    virtual std::string uiText(const std::string& key, const std::string& className) const
    {
        (void)className;
        return key;
    }
    // The top bar's reputation overlay and gain.
    virtual void updateReputationGain() { }
    // The scene coordinator looks for newly reached scenes.
    virtual void newSceneUnlockCheck(int reputation, int pending, bool completeBuilding)
    {
        (void)reputation, (void)pending, (void)completeBuilding;
    }
    virtual bool secondAnubisHandled() const { return false; }
    // Buying the wonder to unlock is a developer's tool.
    virtual bool isDeveloperBuild() const { return false; }

    // The wonder-complete message box (its buttons come back through onButtonClick).
    virtual void showWonderCompletePopUp(const std::string& title, const std::string& image)
    {
        (void)title, (void)image;
    }
    virtual void closeWonderCompletePopUp() { }
    virtual void showPostPreview(const WonderPost& post, const std::string& linkTitle) { (void)post, (void)linkTitle; }
    virtual std::string languageFolder() const { return "zh_cn/"; }
    // The content address the stream manager picks for an asset key.
    virtual std::string decideWhichUrl(const std::string& key) const { return key; }
    // The microblog client: posts at once, NO when not logged in or its authorisation expired.
    virtual bool microblogPost(const std::string& text, const std::string& imageUrl)
    {
        (void)text, (void)imageUrl;
        return false;
    }
    // The social facade, provider 1.
    virtual bool isSocialLoggedIn() const { return false; }
    virtual void uploadGardenPicture() { }
    virtual void postToFirstBoard(const WonderPost& post) { (void)post; }
    virtual void logViralMessage() { }
    // The social popup on its login tab.
    virtual void showSocialLogin() { }
};

} // namespace tessaly
