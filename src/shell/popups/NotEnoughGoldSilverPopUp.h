#pragma once

#include "audio/SoundNames.h"
#include "shell/BasePanel.h"
#include "shell/SharedNames.h"

#include <memory>

namespace tessaly {

class Button;
class ImageView;
class Label;

// Tells the player that gold (type 1) or silver (any other type) is short and offers the store,
// in the currency's own words.
class NotEnoughGoldSilverPopUp : public BasePanel {
public:
    static constexpr const char* kClassName = "NotEnoughGoldSilverPopUp";
    static constexpr const char* kGoldImage = "img_goldBars.png";
    static constexpr const char* kSilverImage = "coins.png";
    static constexpr int kGoldType = 1;
    static constexpr int kSilverType = 4;

    // What the popup shows for a currency type (panel text numbers of its own table).
    struct Wording {
        const char* picture;
        int header, description, getMore;
    };
    static Wording wordingFor(int type);

    struct Args {
        // The store opens on this type too.
        int type = kGoldType;
    };

    NotEnoughGoldSilverPopUp();
    bool init() override { return initWith({}); }
    bool initWith(const Args& args);
    int type() const { return m_type; }

    void getMoreButtonClicked();
    void closeButtonClicked();

    std::shared_ptr<Button> getMoreButton, closeButton;
    std::shared_ptr<Label> headerText, descriptionText;
    std::shared_ptr<ImageView> goldSilverImg;

private:
    int m_type = 0;
};

} // namespace tessaly
