#pragma once

#include "foundation/NotificationCenter.h"
#include "shell/BasePanel.h"

#include <memory>
#include <vector>

namespace tessaly {

class Button;
class ImageView;
class Label;
class MissionVO;

// Scenes just unlocked by reputation, shown from the last of the list to the first; or, in its
// finish-construction form, the scene that finishing the running constructions would unlock.
class NewScenePopUp : public BasePanel {
public:
    static constexpr const char* kClassName = "NewScenePopUp";
    static constexpr const char* kLayoutName = "NewScenePopup";
    static constexpr const char* kForeground = "userDataUpdatedInEnteringForeground";

    NewScenePopUp();

    bool init() override { return initWithDict(Value()); }
    bool initWithDict(const Value& data) override;
    void loadPopupData(const Value& missions);
    void loadImages(int index);
    void updateConstructionCost();
    void hidePopUp();
    void showTutorialStep();
    void unlockSceneButtonClicked();
    void waitButtonClicked() { close(); }
    void cancelButtonClicked();
    void closeButtonClicked();

    std::vector<std::shared_ptr<MissionVO>> newMissionsOpened;
    int popupCount = 0;
    bool isNewSceneUnlocked = false;
    std::shared_ptr<ImageView> sceneThumbnail, goldImageView;
    std::shared_ptr<Label> sceneName, tileText, haveEnoughReputationLabel, unlockSceneLabel, labelClose;
    std::shared_ptr<Button> buttonAewsome, waitButton, unlockSceneButton;

private:
    ObserverToken m_foregroundObserver;
};

} // namespace tessaly
