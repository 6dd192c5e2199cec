#pragma once

#include "hog/play/FinalScorePanelController.h"
#include "hog/play/GamePlayInterface.h"

#include <functional>
#include <map>

namespace tessaly {

// Game mode 4, find the difference: every sought item is a pair of clips (twins) in the two
// halves of the picture; one twin of each pair is hidden by a coin toss, and tapping the visible
// one finds the difference and shows its hidden twin.
class ParadoxHOGGameplay : public GamePlayInterface {
public:
    static constexpr const char* kBottomHudPanel = "HogBottomHud";
    static constexpr const char* kStatusTextKey = "6";
    static constexpr double kSaveDelay = 2.0;

    using ClipTable = std::map<std::string, std::shared_ptr<MovieClip>>;
    // Answers 0 or 1; the platform's generator's low bit unless a test seeds its own.
    using CoinSource = std::function<int()>;

    explicit ParadoxHOGGameplay(std::weak_ptr<ViewManager> views);

    void initializeView() override;
    void populateHiddenObjects() override;
    void objectFoundInstance(const std::string& name, const std::shared_ptr<MovieClip>& clip, int x, int y) override;
    void showSceneComplete(const Value& dataVO) override;

    void setUserInteraction();
    // Pairs the twins among the clip's children: the one further left is the left twin.
    void setLeftRightClips(const MovieClip& root);
    bool coinToss();
    void setCoinSource(CoinSource source) { m_coin = std::move(source); }

    ClipTable _FTDItemsRight;
    ClipTable _FTDItemsLeft;
    std::int32_t itemsFound = 0;
    std::int32_t totalItems = 0;

private:
    void updateStatusText();

    CoinSource m_coin;
};

} // namespace tessaly
