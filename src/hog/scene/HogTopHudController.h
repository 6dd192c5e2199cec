#pragma once

#include "shell/popups/GenericPopUpDelegate.h"
#include "ui/LayoutOwner.h"

#include <cstdint>
#include <memory>

namespace tessaly {

class SceneSession;

class Button;
class HudAnimatedBars;
class Label;
class View;

// The scene's top bar: title, running score, score and bonus bars, combo, found counter and the
// home button that leaves the scene. One controller for the program.
class HogTopHudController : public LayoutOwner,
                            public GenericPopUpDelegate,
                            public std::enable_shared_from_this<HogTopHudController> {
public:
    static constexpr const char* kLayoutName = "HogTopHud";
    static constexpr const char* kExitTexts = "HOGExitConfirmationPopup";
    static constexpr const char* kTitleFormat = "{}.title";

    static std::shared_ptr<HogTopHudController> getInstance();

    // The bar reaches the mission, the coordinator and the game through the session that made it.
    explicit HogTopHudController(SceneSession& scenes);

    void initializeHud();
    void updateData();
    void updateScoreWithValue(int points);
    void updateComboWithValue(int value);
    void disableHogTopHudButton();
    void homeButtonTapped();
    void onButtonClick(Control* sender, int buttonId, GenericPopUp& popup) override;

    std::shared_ptr<View> view, scoreBarView, bonousBarView;
    std::shared_ptr<Label> scoreValue, scoreText, comboText, _hogName, txtNumFound;
    std::shared_ptr<Button> homeButton;
    std::shared_ptr<HudAnimatedBars> _scoreBar, _bonousBar;
    std::int32_t currentScore = 0;

private:
    friend class SceneSession;
    void build();

    // The session that made the bar and holds it.
    SceneSession* m_scenes;
};

} // namespace tessaly
