#pragma once

#include "foundation/NotificationCenter.h"
#include "shell/BasePanel.h"
#include "shell/IMainViewController.h"
#include "shell/SharedNames.h"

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
    static constexpr const char* kClassName = names::kNewScenePopUp;
    static constexpr const char* kLayoutName = "NewScenePopup";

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
