#pragma once

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "shell/IMainViewController.h"
#include "shell/ISceneSelectPage.h"
#include "ui/Geometry.h"
#include "ui/LayoutOwner.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class HOGManager;
class ServerSession;

class CrystalStoryVO;
class HOGSceneSelectTile;
class ImageView;
class Label;
class StoryVO;

// A bought chapter on one page of the selection: title, up to six scene tiles, the star total
// and, for a time-crystal chapter, the countdown to the end of its offer.
class ChapterView : public ISceneSelectPage, public LayoutOwner, public std::enable_shared_from_this<ChapterView> {
public:
    static constexpr const char* kLayoutName = "Chapter";
    static constexpr const char* kTexts = "TiledSceneSelectPanel";
    static constexpr int kSlots = 6;

    // The page reads the game, and makes its tiles, in the game of the panel that makes it; its
    // tiles start their scenes with the panel's coordinator.
    ChapterView(const Rect& frame, std::weak_ptr<ServerSession> server, std::weak_ptr<HOGManager> coordinator = {});
    ~ChapterView() override;

    void initializeChapter() override;
    void loadChapterIconImages() override;
    void invalidateTimer() override;
    std::shared_ptr<View> view() const override { return m_view; }

    void refreshChapter();
    void updateTime();
    void applicationComesFromBackground();
    // The chapter title from its story text: the part after a single "-", else the part before.
    static std::string chapterTitleFrom(const std::string& text);
    std::vector<std::shared_ptr<HOGSceneSelectTile>> tiles() const { return missionTilesArray; }

    std::shared_ptr<View> m_view, scene1, scene2, scene3, scene4, scene5, scene6;
    std::shared_ptr<Label> chapterTitle, starText, expireTimeLabel;
    std::shared_ptr<ImageView> clockImageView;
    std::shared_ptr<StoryVO> m_storyVO;
    std::shared_ptr<CrystalStoryVO> tcStoryVO;
    std::vector<std::shared_ptr<HOGSceneSelectTile>> missionTilesArray;
    bool isInitialized = false;
    int m_remainingTime = 0;
    TimerRef m_countdownTimer;

private:
    // The game of the panel the page belongs to.
    ServerSession& server() const;
    std::weak_ptr<ServerSession> m_server;
    std::weak_ptr<HOGManager> m_coordinator;
    ObserverToken m_unlockObserver, m_foregroundObserver;
};

} // namespace tessaly
