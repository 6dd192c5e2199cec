#pragma once

#include "audio/SoundNames.h"
#include "shell/SharedNames.h"
#include "shell/gestures/GardenGestures.h"
#include "ui/ViewController.h"

namespace tessaly {

class Button;
class IGardenEditHost;
class Label;

// The bar of edit, create and inventory placement mode: back (to the building drawer) and home
// (to normal mode). Its views carry the tag the view manager keeps in front of the garden.
class ModeSelect : public ViewController {
public:
    static constexpr const char* kLayoutName = "ModeSelectorButtons";
    static constexpr int kTag = 3003;
    static constexpr double kBarY = 718;
    static constexpr float kPhoneHomeZoom = 1.4f;

    explicit ModeSelect(IGardenEditHost& host);

    // Puts the bar and its two tagged views on the garden layer.
    void addToGardenLayer(View& layer);
    // Takes the bar and its tagged views off the garden layer, with no notice.
    void removeFromGardenLayer();
    bool isShown() const;

    void backButtonClicked();
    void homeButtonClicked();

    std::shared_ptr<View> homeButtonView;
    std::shared_ptr<View> bgImageView;
    std::shared_ptr<Button> backButton;
    std::shared_ptr<Button> homeButton;
    std::shared_ptr<Label> m_back;
    std::shared_ptr<Label> m_home;

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;

private:
    IGardenEditHost& m_host;
};

} // namespace tessaly
