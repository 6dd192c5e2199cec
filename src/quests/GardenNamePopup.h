#pragma once

#include "server/actionInterface/ActionManagerDelegate.h"
#include "shell/BasePanel.h"
#include "shell/SharedNames.h"
#include "ui/TextField.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class ImageView;
class Label;

// Where the player names the garden and picks one of six characters as the avatar. The garden's
// top bar opens it from the garden name, in the tutorial and afterwards. A name is at most 25
// characters, trimmed, not empty and free of the words of the bundle's "obscenities2.plist"; a
// valid one goes to the server ("SetGardenInfoAction", which sets the name and avatar on success)
// and the popup closes at once.
class GardenNamePopup : public BasePanel, public TextFieldDelegate, public ActionManagerDelegate {
public:
    static constexpr const char* kClassName = names::kGardenNamePopup;
    static constexpr const char* kLayoutName = "GardenNamePopUp";
    static constexpr const char* kPanel = "GardenNamePopUp";
    static constexpr const char* kForbiddenWordsFile = "obscenities2.plist";
    static constexpr int kSetGardenInfoActionId = 1007;
    static constexpr int kTutorialStep = 3;
    static constexpr int kStepMode = 1;
    static constexpr std::size_t kMaxNameLength = 25;
    static constexpr double kKeyboardLift = 320;
    static constexpr double kKeyboardLiftSeconds = 0.3;
    static constexpr int kAvatarCount = 6;
    // The avatars' button actions, in id order (1 to 6).
    static constexpr const char* kAvatarActions[kAvatarCount]
        = { "GibsonClicked:", "EleanorClicked:", "QuincyClicked:", "MeganClicked:", "LuluClicked:", "CaesarClicked:" };

    // Where the tutorial's avatar draw takes its number; the default is the process's generator.
    using RandomSource = std::function<std::uint32_t()>;
    // Installs a source (an empty one restores the default) and answers the one it replaces.
    static RandomSource setRandomSource(RandomSource source);

    GardenNamePopup();

    bool initWithDict(const Value& data) override;
    bool init() override { return initWithDict(Value()); }
    bool shouldAutorotateToInterfaceOrientation(int) const override { return true; }

    void setAvatar();
    // The avatar buttons: id 1 to 6.
    void avatarClicked(int avatarId);
    void SaveClicked();
    void CancelClicked();
    void setViewMovedUp(bool movedUp);
    void touchesBegan(const TouchList& touches) override;

    // TextFieldDelegate
    bool shouldChangeCharactersInRange(TextField& field, TextRange range, const std::string& replacement) override;
    bool textFieldShouldReturn(TextField& field) override;
    void textFieldDidBeginEditing(TextField& field) override;
    void textFieldDidEndEditing(TextField& field) override;

    // ActionManagerDelegate
    void executionCompletedWithActionId(int actionId, const Value& object) override;
    bool executionFailedWithActionId(int actionId, const Value& object) override;

    // The forbidden words as the bundle has them now; empty when the file is missing or unreadable.
    static std::vector<std::string> forbiddenWords();
    // The name without white space or line breaks at either end.
    static std::string trimmedName(const std::string& name);

    std::shared_ptr<TextField> gardenName;
    std::shared_ptr<Label> m_gardeninfo, m_avatarname, m_gardenname, m_save, m_cancel;
    std::shared_ptr<ImageView> GibsonHL, EleanorHL, QuincyHL, MeganHL, LuluHL, CaesarHL;
    int activeAvatarId = 0;
    ImageView* activeHL = nullptr;

private:
    std::shared_ptr<ImageView> highlightOf(int avatarId) const;
    void refuse(int messageKey);
    void sendTutorailStepNotitication();
};

} // namespace tessaly
