#pragma once

#include "garden/world/ModeManager.h"
#include "shell/BasePanel.h"

#include <functional>
#include <memory>
#include <string>

namespace tessaly {

class Button;
class ImageView;
class Label;

// What a wonder still needs: the neighbours missing, the gold that finishes it at once, and the
// way to more neighbours. Opened by the edit-mode state machine with the wonder's data.
class CompleteWonderPopUp : public BasePanel {
public:
    static constexpr const char* kClassName = "CompleteWonderPopUp";
    static constexpr const char* kLayoutName = "CompleteWonder";
    static constexpr const char* kTextTable = "CompleteWonder";
    static constexpr const char* kThumbFormat = "Buildings/%s/thumb.png";
    static constexpr int kNeighboursTab = 4;

    // The popup's texts from its data and its panel texts "1".."8".
    struct Texts {
        std::string reputationString, wonderTitle, neighborsInfo, neighborsRemain, buildCost, instantBuildText,
            buildInstantly, getNeighbors;
    };
    static Texts compose(const Value& data, const std::function<std::string(int)>& text);
    // `format` with each "%@" (or "%d", "%i") in turn replaced by the next argument.
    static std::string fill(std::string format, std::initializer_list<std::string> arguments);

    CompleteWonderPopUp();
    bool initWithDict(const Value& data) override;
    void loadImage();
    void updateUI();

    void getNeighbors();
    void buildWonderInstantly();
    void closeWonderPopup();

    std::shared_ptr<Button> buttonGetNeighbors, buttonBuildInstantly, buttonClosePopup;
    std::shared_ptr<Label> labelWonderPopupTitle, labelNeedNeighborHelp, labelNumberOfNeighborNeeded,
        labelBuildInstantly, labelWonderBuildCost, labelInstantBuildText, labelAmountOfReputationIncrease;
    std::shared_ptr<ImageView> imageWonderThumbnail;
    Texts texts;
    std::string imageName;
};

} // namespace tessaly
