#pragma once

#include "audio/SoundNames.h"
#include "garden/world/ModeManager.h"
#include "shell/ViewManager.h"
#include "ui/ViewController.h"

#include <optional>
#include <string>

namespace tessaly {

class Button;
class DecorationVO;
class IGardenEditHost;
class ImageView;
class Label;

// The sell confirmation: the building's name, thumbnail and what it sells for. Only the answer
// goes back ("editSell"); the amount paid comes from the server.
class SellPopUp : public ViewController {
public:
    static constexpr const char* kLayoutName = "PopUpSell";
    static constexpr const char* kThumbFormat = "Buildings/%s/thumb.png";
    static constexpr const char* kNoTitleQuestion = "this item?";
    static constexpr double kQuestionFontSize = 24;
    static constexpr double kSilverShare = 0.2;
    static constexpr double kGoldToSilver = 200;

    SellPopUp(IGardenEditHost& host, std::shared_ptr<DecorationVO> definition);

    void loadImage();
    void setBuildingNameText();
    // The sell button's text for a definition, or none where the layout's own text stays.
    static std::optional<std::string> sellValueText(const DecorationVO& definition, const std::string& prefix);
    static std::string thumbKey(const std::string& imagePath);

    void sellButtonClicked();
    void cancelButtonClicked();
    void closeButtonClicked();
    bool isShown() const;

    std::shared_ptr<Button> cancelButton;
    std::shared_ptr<Button> sellButton;
    std::shared_ptr<Button> closeButton;
    int sellItemIndex = -1;
    std::shared_ptr<Label> sellText;
    std::shared_ptr<Label> sellBtnText;
    std::shared_ptr<Label> m_sell;
    std::shared_ptr<Label> m_info;
    std::shared_ptr<Label> m_cancel;
    std::shared_ptr<ImageView> sellItemImage;

    void viewDidLoad() override;

private:
    IGardenEditHost& m_host;
    std::shared_ptr<DecorationVO> m_definition;
};

} // namespace tessaly
