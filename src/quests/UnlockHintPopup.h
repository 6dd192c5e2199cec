#pragma once

#include "server/player/UserModel.h"
#include "shell/BasePanel.h"

#include <memory>

namespace tessaly {

class Button;
class ImageView;
class Label;

// Tells the player that a hint tool of the scenes is now theirs: the goggles at level 5 (type
// "1"), the thermometer at 10 ("2"), the flash at 15 ("3"). The player model asks for it when a
// level rise reaches one of those levels; it shows in a scene only.
class UnlockHintPopup : public BasePanel {
public:
    static constexpr const char* kClassName = UserModel::kUnlockHintPopup;
    static constexpr const char* kLayoutName = kClassName;
    static constexpr int kOkKey = 7;

    struct HintRow {
        int type;
        int titleKey;
        const char* picture;
        int descriptionKey;
    };
    static constexpr HintRow kHints[] = {
        { 1, 1, "icon_gog.png", 4 },
        { 2, 3, "icon_therm.png", 6 },
        { 3, 2, "hint_flash.png", 5 },
    };

    UnlockHintPopup();

    bool initWithDict(const Value& data) override;
    bool init() override { return initWithDict(Value()); }
    bool shouldAutorotateToInterfaceOrientation(int) const override { return true; }

    void okayButtonClicked();
    void closeButtonClicked();

    // The picture shown (the layout's until a known type sets one).
    const std::string& pictureName() const { return m_picture; }

    std::shared_ptr<Label> title, description;
    std::shared_ptr<ImageView> hintIcon;
    std::shared_ptr<Button> m_ok;
    int type = 0;

private:
    std::string m_picture;
};

} // namespace tessaly
