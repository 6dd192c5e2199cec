#pragma once

#include "audio/SoundNames.h"
#include "foundation/RunLoop.h"
#include "hog/play/ScenePlayMode.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class HogBottomHudController;
class HogTopHudController;
class ItemVO;
class SceneSession;
class ServerSession;
class SceneProgressVO;
class ViewManager;

// The base of the play modes: wires both scene bars, owns the play's progress record, and scores
// finds with the combo chain (a one-shot 6-second window per find), the floating award texts and
// the award sounds. The concrete modes decide what a tap means and when the play ends.
class GamePlayInterface : public ScenePlayMode, public std::enable_shared_from_this<GamePlayInterface> {
public:
    static constexpr const char* kTopHudPanel = "HogTopHud";
    static constexpr const char* kComboTextKey = "2";
    static constexpr const char* kFoundSound = "ObjectFound";
    static constexpr const char* kComboSounds[]
        = { "AdjacencyBonus1", "AdjacencyBonus2", "AdjacencyBonus3", "AdjacencyBonus4" };
    static constexpr double kComboSeconds = 6.0;
    static constexpr double kComboTextOffset = 30;
    static constexpr int kComboTextDelay = 2;

    // The play's bars, popups and sounds go through the view manager.
    explicit GamePlayInterface(std::weak_ptr<ViewManager> views);
    ~GamePlayInterface() override;

    void initializeView() override;
    void objectFoundInstance(const std::string& name, const std::shared_ptr<MovieClip>& clip, int x, int y) override;
    void showSceneComplete(const Value& dataVO) override;
    std::shared_ptr<View> settingsMenuView() const override { return settingMenu; }
    Value sceneProgressRecord() override;

    // Scores one find at a screen point; the modes call it before taking the item off the list.
    void updateScoreAt(double x, double y);
    void setItemBonusCount(std::int32_t count);
    std::int32_t getItemBonusCount() const { return itemBonusCount; }
    // The combo timer's end: the chain closes.
    void animBonusDone();
    // Whether the item's object name is the clip's, ignoring case. A missing name on either side
    // matches nothing (traced): outside data must not stop the play.
    static bool isItemVOInMovieClip(const ItemVO& item, MovieClip& clip);

    std::shared_ptr<HogTopHudController> hogTopHud;
    std::shared_ptr<HogBottomHudController> hogBottomHud;
    std::shared_ptr<View> settingMenu;
    TimerRef _bonusTimer;
    std::int32_t scorePerItem = 0;
    std::int32_t scorePerBonus = 0;
    std::shared_ptr<SceneProgressVO> sceneProgVO;
    std::int32_t startGameTime = 0;

    // The mode object of a game mode number: standard (1), flashlight (2), paradox (4), blitz (5).
    static std::shared_ptr<GamePlayInterface> createForMode(int mode, std::weak_ptr<ViewManager> views);

    // Points for a mission's base score and item limit: a limit of 0, missing or not a number
    // gives 0 points per item.
    // The names of the items found so far, in order (for the script's state).
    const std::vector<std::string>& foundItemNames() const { return m_foundNames; }

    static std::int32_t pointsPerItem(
        const std::optional<std::string>& baseScore, const std::optional<std::string>& limit);

protected:
    // Both bars into the scene layer, reset.
    void wireHuds();
    // scorePerItem and scorePerBonus from the current mission.
    void computeScores();
    // Appends the find with its time since the mode was made.
    void recordFind(const ItemVO& item);
    // The shared end of a play: sound, hints and home button off, dark overlay, save after `delay`.
    void endPlay(double saveDelay);
    bool hasEnded() const { return m_ended; }
    void playSound(const std::string& sound) const;
    std::shared_ptr<ViewManager> views() const { return m_views.lock(); }
    // The scene session and the game's server session, through the coordinator that made the
    // mode (which holds it while it plays).
    SceneSession& scenes() const;
    ServerSession& server() const;

    std::int32_t itemBonusCount = 0;

private:
    TimerRef m_saveTimer;
    std::vector<std::string> m_foundNames;
    bool m_ended = false;
    std::weak_ptr<ViewManager> m_views;
};

} // namespace tessaly
