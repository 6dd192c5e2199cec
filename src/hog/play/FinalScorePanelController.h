#pragma once

#include "foundation/RunLoop.h"
#include "hog/play/ISocialWallPost.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "shell/BasePanel.h"
#include "ui/TableView.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tessaly {

class ServerSession;

class Button;
class ImageView;
class Label;
class MissionScoreVO;
class ProgressStatusVO;
class StarViewController;

// The end of a standard or paradox play: the score tally with its bonuses, rewards, the scene's
// four mastery stars, the neighbours' best scores with a challenge per row, and replay, return,
// post and preview.
class FinalScorePanelController : public BasePanel, public TableViewDataSource, public TableViewDelegate {
public:
    static constexpr const char* kClassName = "FinalScorePanelController";
    static constexpr const char* kLayoutName = "FinalScorePanel";
    static constexpr const char* kBoxId = "finalScoreBox";
    // On a phone the box is drawn this much larger: its smallest texts (the friends' names and
    // scores, 15 points) read at 10 of the phone's points.
    static constexpr double kPhoneBoxScale = 1.6;
    static constexpr const char* kCellLayout = "HighScoreCell";
    static constexpr const char* kChallengeTexts = "ChallengeViewPopup";
    static constexpr const char* kCheckPicture = "icon_check35x35.png";
    static constexpr const char* kTutorialMission = "egypt_giza_riverfront";
    // The row's challenge button is found by this name: its tag carries the neighbour's id.
    static constexpr const char* kChallengeButtonId = "highScoreChallenge";
    static constexpr int kFriendsRefreshId = 10899;
    static constexpr int kTallySteps = 20;
    static constexpr double kTallyStep = 0.02;
    static constexpr double kFadeIn = 1.0;
    static constexpr double kFinalStage = 1.5;
    enum CellTag { kMedal = 100, kRank = 200, kChallenge = 300, kName = 400, kScore = 500, kOwn = 600, kOther = 700 };

    struct Args {
        // The scene's progress record the server answered; none gives a panel of zeros.
        std::shared_ptr<ProgressStatusVO> progress {};
    };

    FinalScorePanelController();
    ~FinalScorePanelController() override;

    bool init() override { return initWith({}); }
    bool initWith(const Args& args);
    void setDataWith(int startTime, bool hintUsed, int missionId, std::shared_ptr<ProgressStatusVO> progress, int mode);
    static float getMasteryProgress(ServerSession& server, int score);
    // The four fills (percent) a progress gives.
    static std::vector<int> starFills(float progress);
    void initialize();
    void fillStarFromProgress(float progress);
    void showScore();
    void animateScore();
    void showFinalScorePopup();
    void makeTopScoreList();
    void updateCell(View& cell, const MissionScoreVO& record, int row);

    void replayClicked();
    void buttonClicked();
    void viralTellFriendsButtonPressed();
    void viralPreviewButtonPressed();
    void vsButtonTouched(Control& sender);
    WallPostInfo getPostInfo() const;
    void sendViralPost(WallPostInfo post);
    void loginToFacebook();

    // TableViewDataSource
    int numberOfRowsInSection(TableView&, int) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;

    std::shared_ptr<ProgressStatusVO> progress;
    int finalScore = 0;
    float starProgress = 0;
    int scoreDisplayFrame = 0;
    TimerRef animateScoreTimer;
    std::shared_ptr<StarViewController> animStar1, animStar2, animStar3, animStar4;
    std::vector<std::shared_ptr<MissionScoreVO>> topScoreList;

    std::shared_ptr<View> AnimationView, FinalScoreView, starView, smallStarView;
    std::shared_ptr<View> animStarView1, animStarView2, animStarView3, animStarView4;
    std::shared_ptr<Label> sceneCompleteText, animFinalScoreText, animBonousText, animSkillBonousValue;
    std::shared_ptr<Label> animTimeBonousText, animTimeBonousValue, finalScoreText, m_finalscore;
    std::shared_ptr<Label> rewardText, coinGainValue, xpGainValue, goldGainValue, lblTC, highScoreText;
    std::shared_ptr<ImageView> imgViewCoin, imgViewXP, imgViewGold, imgViewTimeCrystal, replayImageView,
        replayTCImageView;
    std::shared_ptr<TableView> _table;
    std::shared_ptr<Button> playAgainButton, returnToGardenButton, viralTellFriendsButton, viralPreviewButton;
    std::shared_ptr<Label> playAgainLabel, returnToGardenLabel, viralTellFriendsLabel;

private:
    void stopTally();
    void applyTexts();
    void layOut();
    std::shared_ptr<View> makeCell();
};

} // namespace tessaly
