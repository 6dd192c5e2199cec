/*
 * Runs the result panel shown after a play: it adds up the score, counts it up on screen, ranks
 * the player among the neighbours and offers replay, return and sharing. Control goes from
 * initWith through setDataWith and initialize to a fade-in, whose end starts showScore; that runs
 * a repeating timer on animateScore, and the last tick cross-fades to the final stage in
 * showFinalScorePopup. These steps share progress, finalScore and topScoreList, so setDataWith
 * must fill the first two before anything is laid out. The mission, rules and player come from the
 * server session's models and are looked up again in each method that needs them. Animation and
 * timer callbacks hold the panel weakly, so closing it midway simply ends the sequence.
 */
#include "hog/play/FinalScorePanelController.h"

#include "BITracker/TrackerWrapper.h"
#include "hog/play/ChallengePopUp.h"
#include "hog/play/ISceneSelectServices.h"
#include "hog/play/MissionScoreVO.h"
#include "hog/play/ProgressStatusVO.h"
#include "hog/play/SceneSelectHelpers.h"
#include "hog/play/StarViewController.h"
#include "hog/scene/HOGManager.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/player/UserModel.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/MissionVO.h"
#include "server/vo/RecordFields.h"
#include "server/vo/ScoreVO.h"
#include "services/MicroblogClient.h"
#include "shell/SharedNames.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"
#include "ui/TableViewCell.h"

#include <algorithm>
#include <cmath>

namespace tessaly {

namespace {

// Room under the tutorial's return button inside the box.
constexpr double kTutorialBoxMargin = 12;

using H = SceneSelectHelpers;

// cellForRowAtIndexPath puts this same name on the cells it makes, which is what lets the table
// hand them back for reuse.
constexpr const char* kCellIdentifier = "Cell";
// Indexed by the row number, best score first; updateCell's limit of three rows must stay equal to
// the length of this array.
constexpr const char* kMedals[] = { "ldbd_medal_gold.png", "ldbd_medal_silver.png", "ldbd_medal_bronze.png" };

// The neighbour refresh may answer after the panel closed: its reply goes to the social side
// through this forwarder, never to the panel.
class FriendsRefreshForwarder : public ActionManagerDelegate {
public:
    void executionCompletedWithActionId(int actionId, const Value& object) override
    {
        auto services = ISceneSelectServices::installed();
        // The id is checked because one forwarder object serves every request sent through
        // friendsForwarder; a reply to another action is ignored.
        if (services && actionId == FinalScorePanelController::kFriendsRefreshId)
            services->parseGetAllFriends(object);
    }
};

std::shared_ptr<ActionManagerDelegate> friendsForwarder()
{
    // One instance kept for the life of the program, so the receiver of a late reply still exists
    // when the panel that asked is gone.
    static auto forwarder = std::make_shared<FriendsRefreshForwarder>();
    return forwarder;
}

// The loader needs an owner, but a cell binds no outlets: updateCell finds its parts by tag or
// identifier instead, so an empty owner is enough.
class CellOwner : public LayoutOwner { };

std::string grouped(long long value)
{
    return ViewManager::getCommaSeparatedString(value);
}

// Sets an absolute position, so repeating it changes nothing. A view that the layout did not bind
// is null and is skipped, as in the two helpers below.
void moveCentre(const std::shared_ptr<View>& view, Point centre)
{
    if (view)
        view->setCenter(centre);
}

// How far the low-resolution phone moves the return button right, into the sharing buttons' place.
constexpr double kLowResReturnShift = 90;

// Relative to where the view is now, unlike moveCentre: a second call adds dx again, so it counts
// on running once for each loaded layout.
void shiftCentreX(const std::shared_ptr<View>& view, double dx)
{
    if (view)
        view->setCenter({ view->center().x + dx, view->center().y });
}

void setFontSize(const std::shared_ptr<Label>& label, double size)
{
    if (label)
        label->setFont(Font("ClarendonTextTF", size));
}

} // namespace

// Names the views and handlers the layout may bind, so it has to happen before initWith loads that
// layout. The strings are the layout's own names and must be spelled as they are there. Two are
// easily confused: m_finalscore is the caption, finalScoreText the number.
FinalScorePanelController::FinalScorePanelController()
{
    outlet("AnimationView", AnimationView);
    outlet("FinalScoreView", FinalScoreView);
    outlet("starView", starView);
    outlet("smallStarView", smallStarView);
    outlet("animStarView1", animStarView1);
    outlet("animStarView2", animStarView2);
    outlet("animStarView3", animStarView3);
    outlet("animStarView4", animStarView4);
    outlet("sceneCompleteText", sceneCompleteText);
    outlet("animFinalScoreText", animFinalScoreText);
    outlet("animBonousText", animBonousText);
    outlet("animSkillBonousValue", animSkillBonousValue);
    outlet("animTimeBonousText", animTimeBonousText);
    outlet("animTimeBonousValue", animTimeBonousValue);
    outlet("finalScoreText", finalScoreText);
    outlet("m_finalscore", m_finalscore);
    outlet("rewardText", rewardText);
    outlet("coinGainValue", coinGainValue);
    outlet("xpGainValue", xpGainValue);
    outlet("goldGainValue", goldGainValue);
    outlet("imgViewGold", imgViewGold);
    outlet("lblTC", lblTC);
    outlet("highScoreText", highScoreText);
    outlet("imgViewCoin", imgViewCoin);
    outlet("imgViewXP", imgViewXP);
    outlet("imgViewTimeCrystal", imgViewTimeCrystal);
    outlet("replayImageView", replayImageView);
    outlet("replayTCImageView", replayTCImageView);
    outlet("_table", _table);
    outlet("playAgainButton", playAgainButton);
    outlet("returnToGardenButton", returnToGardenButton);
    outlet("viralTellFriendsButton", viralTellFriendsButton);
    outlet("viralPreviewButton", viralPreviewButton);
    outlet("playAgainLabel", playAgainLabel);
    outlet("returnToGardenLabel", returnToGardenLabel);
    outlet("viralTellFriendsLabel", viralTellFriendsLabel);
    action("replayClicked:", [this](Control&) { replayClicked(); });
    action("buttonClicked:", [this](Control&) { buttonClicked(); });
    action("viralTellFriendsButtonPressed:", [this](Control&) { viralTellFriendsButtonPressed(); });
    action("viralPreviewButtonPressed:", [this](Control&) { viralPreviewButtonPressed(); });
}

FinalScorePanelController::~FinalScorePanelController()
{
    stopTally();
}

// May be called with no timer running. The destructor, a new tally and the last step of a tally go
// through here, so at most one timer is alive for a panel.
void FinalScorePanelController::stopTally()
{
    if (animateScoreTimer)
        animateScoreTimer->invalidate();
    animateScoreTimer.reset();
}

// Needs the panel to be owned by a shared_ptr already, because shared_from_this is used here and
// in initialize; it cannot be moved into the constructor. Returns false, with nothing started,
// when the layout does not load.
bool FinalScorePanelController::initWith(const Args& args)
{
    BasePanel::init();
    if (!loadLayout(kLayoutName))
        return false;
    // Set before the data, because layOut measures the panel's bounds when it places a box that
    // has grown.
    view()->setFrame({ { 0, 0 }, { ViewManager::screenWidthPoints(), 768 } });
    if (_table) {
        auto self = std::static_pointer_cast<FinalScorePanelController>(shared_from_this());
        // These pointers share the panel's own reference count but point at its table interfaces.
        // A shared_ptr built from the bare this would start a second count and delete the panel
        // twice.
        _table->setDataSource(std::shared_ptr<TableViewDataSource>(self, static_cast<TableViewDataSource*>(this)));
        _table->setDelegate(std::shared_ptr<TableViewDelegate>(self, static_cast<TableViewDelegate*>(this)));
    }
    setDataWith(0, false, 0, args.progress, 0);
    // Comes after setDataWith, since layOut may already have written the replay text with its
    // costs, which applyTexts then leaves alone.
    applyTexts();
    return true;
}

void FinalScorePanelController::applyTexts()
{
    H::setText(m_finalscore, panelText(1, kLayoutName));
    H::setText(rewardText, panelText(2, kLayoutName));
    H::setText(highScoreText, panelText(3, kLayoutName));
    H::setText(animTimeBonousText, panelText(4, kLayoutName));
    H::setText(sceneCompleteText, panelText(5, kLayoutName));
    H::setText(animBonousText, panelText(6, kLayoutName));
    // Holds the addresses of the members rather than copies, with the text number for each; a
    // button the layout lacks is skipped in the loop.
    const std::pair<std::shared_ptr<Button>*, int> titles[]
        = { { &returnToGardenButton, 7 }, { &viralTellFriendsButton, 8 }, { &viralPreviewButton, 10 } };
    for (const auto& [button, key] : titles)
        if (*button)
            (*button)->setTitle(panelText(key, kLayoutName));
    // With a crystal cost of 1 or more, layOut has composed the replay label from text 11 and the
    // two costs. Writing the plain text 9 here would wipe that out.
    auto game = server().model<GameModel>();
    if (!(game && game->currentMission && game->currentMission->m_crystalCost >= 1))
        H::setText(playAgainLabel, panelText(9, kLayoutName));
}

// Only the record is used; the unnamed arguments have no effect. progress has to be set before
// initialize, which reads it without a null check.
void FinalScorePanelController::setDataWith(int, bool, int, std::shared_ptr<ProgressStatusVO> record, int)
{
    // A reply without a record still gets a panel (of zeros) that leads back to the garden.
    progress = record ? std::move(record) : std::make_shared<ProgressStatusVO>();
    // With a base of 1000, chain 100, time 300 and hint 100, finalScore is 1500. The tally, the
    // ranking and the post all use this one sum.
    finalScore = progress->base_score + progress->chain_bonus + progress->time_bonus + progress->hint_bonus;
    auto game = server().model<GameModel>();
    // The stars follow the mission's total_score, not the score of this play; without a current
    // mission they are worked out for 0.
    starProgress = getMasteryProgress(server(), game && game->currentMission ? game->currentMission->total_score : 0);
    initialize();
}

// Gives the level reached plus the fraction of the way to the next one. Column 0 of a mastery row
// is read as the level, column 2 as the score it starts at. If level 2 starts at 1000 and level 3
// at 3000, a score of 1500 gives 2 + 500 / 2000 = 2.25. Without game data or a reached level the
// result is 0.
float FinalScorePanelController::getMasteryProgress(ServerSession& server, int score)
{
    auto game = server.model<GameModel>();
    if (!game)
        return 0;
    const auto reached = game->getMasteryFor(score);
    if (!reached)
        return 0;
    const int k = H::toInt(std::optional<std::string>((*reached)[0]));
    const auto next = game->getMastery(k + 1);
    // No row above the reached one means the top level, which counts as four full stars.
    if (!next)
        return 4.0f;
    const int low = H::toInt(std::optional<std::string>((*reached)[2]));
    const int high = H::toInt(std::optional<std::string>((*next)[2]));
    // Two levels starting at the same score would make the division below divide by zero, so the
    // fraction is dropped.
    if (high == low)
        return static_cast<float>(k);
    return static_cast<float>(k) + static_cast<float>(score - low) / static_cast<float>(high - low);
}

// Whole stars get 100, the next one the fraction, the rest 0: a progress of 2.25 gives 100, 100,
// 25, 0. From 4 upwards all four are full, so a larger value cannot spill past the last star.
std::vector<int> FinalScorePanelController::starFills(float progress)
{
    const double c = std::floor(static_cast<double>(progress));
    const double d = static_cast<double>(progress) - c;
    std::vector<int> fills;
    for (int n = 1; n <= 4; ++n) {
        if (c >= 4 || n <= c)
            fills.push_back(100);
        else if (n == c + 1)
            fills.push_back(static_cast<int>(d * 100));
        else
            fills.push_back(0);
    }
    return fills;
}

// Puts the panel in its opening state, with the tally stage present but transparent parts waiting
// to fade in, and the final stage at alpha 0. Whatever moves later starts from the values set
// here.
void FinalScorePanelController::initialize()
{
    layOut();
    H::setText(animFinalScoreText, grouped(progress->base_score + progress->hint_bonus));
    H::setText(animSkillBonousValue, grouped(progress->hint_bonus));
    H::setText(animTimeBonousValue, grouped(progress->time_bonus));
    H::setText(finalScoreText, grouped(finalScore));
    H::setText(coinGainValue, "+" + grouped(progress->cash_reward));
    H::setText(xpGainValue, "+" + grouped(progress->xp_earned));
    // Gold is listed only when the play won some.
    const int gold = progress->goldEarned();
    H::setText(goldGainValue, "+" + grouped(gold));
    // The number and its icon are hidden together, so a play without gold leaves no stray "+0".
    for (const std::shared_ptr<View>& v : { std::shared_ptr<View>(goldGainValue), std::shared_ptr<View>(imgViewGold) })
        if (v)
            v->setHidden(gold <= 0);
    if (AnimationView) {
        AnimationView->setHidden(false);
        AnimationView->setAlpha(1);
    }
    if (FinalScoreView) {
        FinalScoreView->setHidden(false);
        FinalScoreView->setAlpha(0);
    }
    // The order matters: all entries are made transparent, but the fade-in starts at index 1, so
    // the first one, sceneCompleteText, stays at alpha 0. The list is copied into the animation
    // and keeps its views alive until that ends.
    const std::vector<std::shared_ptr<View>> fading
        = { sceneCompleteText, animBonousText, animFinalScoreText, animTimeBonousText, animTimeBonousValue,
              animSkillBonousValue, animStarView1, animStarView2, animStarView3, animStarView4 };
    for (const auto& v : fading)
        if (v)
            v->setAlpha(0);
    // The stars are built and attached while their hosts are still transparent; they start moving
    // only in showScore, after the fade.
    fillStarFromProgress(starProgress);
    std::weak_ptr<FinalScorePanelController> weak
        = std::static_pointer_cast<FinalScorePanelController>(shared_from_this());
    View::animate(
        kFadeIn,
        [fading] {
            for (std::size_t i = 1; i < fading.size(); ++i)
                if (fading[i])
                    fading[i]->setAlpha(1);
        },
        [weak](bool) {
            if (auto self = weak.lock())
                self->showScore();
        });
}

// Adapts the loaded layout to the tutorial, the device and the mission's costs. The order counts:
// the tutorial's fixed frames come first, the low-resolution shifts work from the frames found
// then, and the cost text is fitted into the replay button where it finally stands.
void FinalScorePanelController::layOut()
{
    const bool pad = ProgramSettings::isPadDevice();
    auto game = server().model<GameModel>();
    auto mission = game ? game->currentMission : nullptr;
    if (H::tutorial(HOGManager::of(viewManager()))) {
        // Sent with no delegate, so nothing here waits for the answer or learns of a failure.
        server().actions()->executeActionId(
            1, names::kUpdateTutorialStageAction, {}, Value::dictionary({ { "stage", "13" } }));
        for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>> { viralTellFriendsButton,
                 viralPreviewButton, viralTellFriendsLabel, playAgainButton, playAgainLabel, replayImageView })
            H::setHidden(v, true);
        if (pad && returnToGardenButton)
            returnToGardenButton->setFrame({ 248, 425, 205, 43 });
        if (!pad) {
            for (const auto& [v, origin] :
                { std::pair<std::shared_ptr<View>, Point> { returnToGardenButton, { 420, 625 } },
                    { returnToGardenLabel, { 453, 640 } } })
                if (v)
                    v->setFrame({ origin, v->frame().size });
        }
        // Our box is shorter than the panel these frames were made for: it grows to hold the
        // button, which a touch could not reach outside its bounds.
        if (returnToGardenButton) {
            if (View* box = returnToGardenButton->superview()) {
                const double bottom
                    = returnToGardenButton->frame().origin.y + returnToGardenButton->frame().size.height;
                Rect frame = box->frame();
                if (bottom + kTutorialBoxMargin > frame.size.height) {
                    // With the iPad frame set above, the button ends at 425 + 43 = 468, so a box
                    // lower than 480 becomes 480 high. A box that is already high enough keeps its
                    // frame. On a panel 768 high, a box grown to 680 at y 120 would move up to 88.
                    frame.size.height = bottom + kTutorialBoxMargin;
                    // The phone's frames reach lower than the iPad's: the grown box moves up as
                    // far as it must to stay on the screen.
                    if (View* panel = box->superview())
                        frame.origin.y
                            = std::max(0.0, std::min(frame.origin.y, panel->bounds().height() - frame.size.height));
                    box->setFrame(frame);
                }
            }
        }
    }
    if (!pad && ProgramSettings::isLowResolutionPhone()) {
        for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>> {
                 viralTellFriendsButton, viralPreviewButton, viralTellFriendsLabel })
            H::setHidden(v, true);
        // Without the sharing buttons the two left stand apart in the box, each as far from its
        // middle: the return button moves right, the replay button to its mirror place.
        double replayShift = -80;
        // Both frames must be read before anything is shifted. With a box 700 wide, a return
        // button ending at 500 and a replay button starting at 190, the return button will end at
        // 590, 110 from the right edge; the shift is 110 - 190 = -80, which puts the replay button
        // 110 from the left. The fixed -80 serves when a button or the box is not there.
        if (playAgainButton && returnToGardenButton && playAgainButton->superview()) {
            const double box = playAgainButton->superview()->bounds().width();
            const Rect back = returnToGardenButton->frame();
            const Rect replay = playAgainButton->frame();
            replayShift = box - (back.maxX() + kLowResReturnShift) - replay.origin.x;
        }
        shiftCentreX(playAgainButton, replayShift);
        if (playAgainButton && playAgainLabel) {
            // Read after the shift, so the label follows the button to its new place instead of
            // being shifted by itself.
            Rect moved = playAgainButton->frame();
            playAgainLabel->setFrame({ moved.origin.x - 15, moved.origin.y - 3, moved.size.width, moved.size.height });
        }
        shiftCentreX(replayImageView, replayShift);
        // In the tutorial the return button already has its own fixed frame from above, and the
        // shift would push it away from there.
        if (!H::tutorial(HOGManager::of(viewManager()))) {
            shiftCentreX(returnToGardenButton, kLowResReturnShift);
            shiftCentreX(returnToGardenLabel, kLowResReturnShift);
        }
    }
    H::setHidden(replayTCImageView, true);
    // The crystal icon was hidden just above and comes back only for a mission that costs
    // crystals. For a text such as "Play %@    %d" with energy 15 and 2 crystals, replay becomes
    // "Play 15    2" and energyPart "Play 15 ", whose width tells where the energy icon goes.
    if (mission && mission->m_crystalCost >= 1) {
        // The edition's words around the two costs: "%@" the energy, "%d" the crystals, the
        // blanks between them the room of the energy icon.
        std::string replay = panelText(11, kLayoutName);
        const std::size_t energyAt = replay.find("%@");
        std::string energyPart = replay;
        if (energyAt != std::string::npos) {
            replay.replace(energyAt, 2, mission->energy_cost.value_or(""));
            // Cut before the crystals are filled in: the text up to the end of the energy figure,
            // plus one blank. If the text has no "%@", energyPart stays the whole text and the
            // limit on the icon's position below takes over.
            energyPart = replay.substr(0, energyAt + mission->energy_cost.value_or("").size()) + " ";
        }
        if (const std::size_t at = replay.find("%d"); at != std::string::npos)
            replay.replace(at, 2, std::to_string(mission->m_crystalCost));
        H::setText(playAgainLabel, replay);
        H::setHidden(replayTCImageView, false);
        // The replay keeps its button, beside the others: the text and the two icons are laid
        // out inside it, the energy icon in the blanks after the energy, the crystal after the
        // crystals, the whole centred on the button.
        if (playAgainButton && playAgainLabel && replayImageView && replayTCImageView) {
            const Rect button = playAgainButton->frame();
            const Font& font = playAgainLabel->font();
            const double textWidth = font.sizeOfText(replay, 0, 1, LineBreakMode::Clip).width;
            const double energyWidth = font.sizeOfText(energyPart, 0, 1, LineBreakMode::Clip).width;
            const Rect icon = replayTCImageView->frame();
            // A text too long for the button shrinks to fit beside the crystal icon.
            const double room = button.size.width - 8 - 2 - icon.size.width;
            // With a button 200 wide and an icon of 30, the room is 160. A text of 120 gets a
            // label of 122, and label and icon together, 152, leave 24 on each side. A text of 300
            // is held to 160 and leaves 5 on each side.
            const double labelWidth = std::min(textWidth + 2, room);
            const double total = labelWidth + icon.size.width;
            const double left = button.origin.x + std::max(4.0, (button.size.width - total) / 2);
            const Rect label = playAgainLabel->frame();
            playAgainLabel->setTextAlignment(TextAlignment::Left);
            playAgainLabel->setAdjustsFontSizeToFitWidth(true);
            playAgainLabel->setFrame({ left, label.origin.y, labelWidth, label.size.height });
            const double iconY = button.origin.y + (button.size.height - icon.size.height) / 2;
            const double crystalX = left + labelWidth;
            // The smaller value keeps the energy icon from running into the crystal icon when the
            // label was cut to the room and the measured width no longer fits. Both icons take the
            // crystal icon's size.
            replayImageView->setFrame(
                { std::min(left + energyWidth, crystalX - icon.size.width), iconY, icon.size.width, icon.size.height });
            replayTCImageView->setFrame({ crystalX, iconY, icon.size.width, icon.size.height });
        }
    }
    H::setHidden(lblTC, true);
    H::setHidden(imgViewTimeCrystal, true);
    // Only a present reward shows this pair. The coin and XP then take other centres and a font
    // size of their own; without the reward they keep what the layout gave them.
    if (!progress->m_timeCrystalReward.isNull() && !progress->m_timeCrystalReward.isUndefined()) {
        H::setHidden(lblTC, false);
        H::setHidden(imgViewTimeCrystal, false);
        if (pad) {
            moveCentre(imgViewCoin, { 52, 34 });
            moveCentre(coinGainValue, { 51, 82 });
            moveCentre(imgViewXP, { 155, 40 });
            moveCentre(xpGainValue, { 148, 80 });
        } else {
            moveCentre(imgViewCoin, { 174, 72 });
            moveCentre(coinGainValue, { 170, 154 });
            moveCentre(imgViewXP, { 386, 78 });
            moveCentre(xpGainValue, { 379, 154 });
        }
        setFontSize(coinGainValue, pad ? 30 : 42);
        setFontSize(xpGainValue, pad ? 30 : 42);
    }
    // Done last, when the box has its final height and its contents their final frames.
    if (View* box = view()->viewWithAccessibilityIdentifier(kBoxId))
        H::enlargeResultBoxOnPhone(*box, *view(), kPhoneBoxScale);
}

// Makes one star controller per host view and keeps it in a member, because showScore needs it
// later to start the animation.
void FinalScorePanelController::fillStarFromProgress(float value)
{
    const auto fills = starFills(value);
    std::shared_ptr<StarViewController>* stars[] = { &animStar1, &animStar2, &animStar3, &animStar4 };
    const std::shared_ptr<View> hosts[] = { animStarView1, animStarView2, animStarView3, animStarView4 };
    for (int i = 0; i < 4; ++i) {
        *stars[i] = StarViewController::initViewWith(fills[i], 100);
        if (hosts[i] && (*stars[i])->view())
            hosts[i]->addSubview((*stars[i])->view());
    }
}

// Runs when the fade-in ends. Starting over is possible: the old timer is stopped and the step
// counter reset before a new timer is scheduled.
void FinalScorePanelController::showScore()
{
    for (const auto& star : { animStar1, animStar2, animStar3, animStar4 })
        if (star)
            star->startAnimating();
    stopTally();
    scoreDisplayFrame = 0;
    std::weak_ptr<FinalScorePanelController> weak
        = std::static_pointer_cast<FinalScorePanelController>(shared_from_this());
    animateScoreTimer = RunLoop::main().scheduleTimer(kTallyStep, true, [weak](Timer&) {
        if (auto self = weak.lock())
            self->animateScore();
    });
    H::playSound("ScoreTallyCount");
    // The list has to be built before the reload, since the table takes its row count and its rows
    // from topScoreList.
    makeTopScoreList();
    if (_table)
        _table->reloadData();
}

// One tick of the tally. It counts from base plus chain bonus up to finalScore in integer steps:
// from 1100 to 1500, tick 1 shows 1120 and tick 10 shows 1300. Twenty ticks of 0.02 seconds make
// the count last about 0.4 seconds.
void FinalScorePanelController::animateScore()
{
    ++scoreDisplayFrame;
    const int n = scoreDisplayFrame;
    const int base = progress->base_score + progress->chain_bonus;
    int shown = base + ((finalScore - base) * n) / kTallySteps;
    // The formula alone would give 1480 at tick 19 in that example. The exact total is put there
    // because tick 20 writes no text and only ends the tally.
    if (n == kTallySteps - 1)
        shown = finalScore;
    if (n < kTallySteps)
        H::setText(animFinalScoreText, grouped(shown));
    if (n >= kTallySteps) {
        stopTally();
        showFinalScorePopup();
    }
}

void FinalScorePanelController::showFinalScorePopup()
{
    // The list itself is not rebuilt, but updateCell looks the neighbours up again, so names are
    // taken as they are known now.
    if (_table)
        _table->reloadData();
    auto stars = starView;
    auto small = smallStarView;
    auto fromView = AnimationView;
    auto toView = FinalScoreView;
    // Captures the views and not the panel, so the animation needs no weak pointer. While the two
    // stages cross-fade, the stars glide to the place and size of smallStarView, which serves as
    // their target.
    View::animate(kFinalStage, [stars, small, fromView, toView] {
        if (stars && small) {
            stars->setFrame(small->frame());
            stars->setBounds(small->bounds());
        }
        if (fromView)
            fromView->setAlpha(0);
        if (toView)
            toView->setAlpha(1);
    });
    H::playSound("LevelComplete");
}

// Collects the friends' scores for the current scene, adds the player's own best and sorts them.
// It also changes the player's stored scores, so it does more than prepare the table.
void FinalScorePanelController::makeTopScoreList()
{
    auto game = server().model<GameModel>();
    auto services = ISceneSelectServices::installed();
    std::vector<std::shared_ptr<MissionScoreVO>> rows;
    bool dropped = false;
    if (game && game->currentSceneFriendsScore.isArray()) {
        for (const Value& item : game->currentSceneFriendsScore.items()) {
            auto record = singleRecordOf<MissionScoreVO>(item, "a friend's scene score");
            if (!record)
                continue;
            // A score whose owner is not among the known neighbours is left out, since the row
            // could show no name and offer no challenge. One such case is enough to ask for the
            // neighbours again, but this list is not rebuilt from the answer.
            if (!services || !services->getNeighborObject(record->uid)) {
                dropped = true;
                continue;
            }
            rows.push_back(record);
        }
    }
    if (dropped)
        server().actions()->executeActionId(
            kFriendsRefreshId, names::kGetAllFriendsAction, friendsForwarder(), Value());
    auto player = server().model<UserModel>();
    auto mission = game ? game->currentMission : nullptr;
    // Without the player's scores or a mission id there is no own row, and the friends are listed
    // alone.
    if (player && player->sceneScores() && mission && mission->mid) {
        int own = finalScore;
        const auto& scores = *player->sceneScores();
        auto found = scores.find(*mission->mid);
        if (found != scores.end() && found->second) {
            // The stored score only ever rises here. With 900 stored, a play of 1200 raises it to
            // 1200; with 1500 stored it stays, and the row shows 1500 instead of this play's
            // score.
            if (found->second->score < finalScore)
                found->second->score = finalScore;
            own = std::max(found->second->score, finalScore);
        } else {
            // A first score for the mission, or an entry that holds no record, is stored anew.
            auto stored = std::make_shared<ScoreVO>();
            stored->mid = mission->mid;
            stored->score = finalScore;
            player->storeSceneScore(stored);
        }
        auto row = std::make_shared<MissionScoreVO>();
        row->score = own;
        row->uid = H::toInt(player->userId());
        rows.push_back(row);
    }
    // Highest first. Equal scores keep their order, and as the own row was added last, a friend
    // with the same score stands above the player.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a->score > b->score; });
    topScoreList = std::move(rows);
}

int FinalScorePanelController::numberOfRowsInSection(TableView&, int)
{
    return static_cast<int>(topScoreList.size());
}

// Takes the first table cell among the views the cell layout yields. Null, for a failed load or a
// layout without a cell, makes the caller fall back on a plain one.
std::shared_ptr<View> FinalScorePanelController::makeCell()
{
    CellOwner owner;
    auto loaded = LayoutLoader::load(kCellLayout, owner);
    if (!loaded)
        return nullptr;
    for (const auto& v : loaded.value())
        if (std::dynamic_pointer_cast<TableViewCell>(v))
            return v;
    return nullptr;
}

std::shared_ptr<TableViewCell> FinalScorePanelController::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = std::dynamic_pointer_cast<TableViewCell>(makeCell());
        if (!cell)
            cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, kCellIdentifier);
        cell->setReuseIdentifier(kCellIdentifier);
        // The handler is attached only when a cell is made; doing it for a reused cell as well
        // would fire it more than once per touch. It reads the sender's tag when touched, so it
        // suits whichever row the cell shows by then.
        if (auto* button = dynamic_cast<Control*>(cell->viewWithAccessibilityIdentifier(kChallengeButtonId))) {
            std::weak_ptr<FinalScorePanelController> weak
                = std::static_pointer_cast<FinalScorePanelController>(shared_from_this());
            button->addTarget(
                [weak](Control& sender) {
                    if (auto self = weak.lock())
                        self->vsButtonTouched(sender);
                },
                ControlEventTouchUpInside);
        }
    }
    // An index outside the list, or an empty entry, still returns a cell, just not a filled one.
    if (path.row >= 0 && path.row < static_cast<int>(topScoreList.size()) && topScoreList[path.row])
        updateCell(*cell, *topScoreList[path.row], path.row);
    return cell;
}

// Fills a new or reused cell, so visibility and enabling are set explicitly and not assumed. Each
// part is looked up and may be null, as in the plain fallback cell, which has none of them.
void FinalScorePanelController::updateCell(View& cell, const MissionScoreVO& record, int row)
{
    auto* medal = dynamic_cast<ImageView*>(cell.viewWithTag(kMedal));
    auto* rank = dynamic_cast<Label*>(cell.viewWithTag(kRank));
    auto* challenge = dynamic_cast<Button*>(cell.viewWithAccessibilityIdentifier(kChallengeButtonId));
    auto* name = dynamic_cast<Label*>(cell.viewWithTag(kName));
    auto* score = dynamic_cast<Label*>(cell.viewWithTag(kScore));
    View* own = cell.viewWithTag(kOwn);
    View* other = cell.viewWithTag(kOther);
    if (challenge)
        challenge->setEnabled(true);
    if (own)
        own->setHidden(true);
    if (other)
        other->setHidden(false);
    // Rows 0 to 2 show a medal and an empty rank; row 3 hides the medal and shows "4".
    if (row < 3) {
        if (medal) {
            medal->setHidden(false);
            medal->setImage(Image::named(kMedals[row]));
        }
        if (rank)
            rank->setText("");
    } else {
        if (medal)
            medal->setHidden(true);
        if (rank)
            rank->setText(std::to_string(row + 1));
    }
    auto services = ISceneSelectServices::installed();
    auto person = services ? services->getNeighborObject(record.uid) : std::nullopt;
    auto player = server().model<UserModel>();
    // The neighbours are asked first, so a row counts as the player's own only if the id is not
    // found among them.
    const bool isOwn = !person && player && record.uid == H::toInt(player->userId());
    if (isOwn) {
        person = SceneNeighbor { record.uid, player->gardenName().value_or("Garden"), {} };
    }
    if (name)
        name->setText(person && !person->garden_name.empty() ? person->garden_name : std::string("Garden"));
    if (score)
        score->setText(grouped(record.score));
    if (challenge) {
        // The tag is the only link between the button and its neighbour: vsButtonTouched reads the
        // id back from it.
        challenge->setHidden(false);
        challenge->setTag(person ? person->userId : 0);
    }
    if (isOwn) {
        if (challenge)
            challenge->setHidden(true);
        if (own)
            own->setHidden(false);
        if (other)
            other->setHidden(true);
    }
    auto game = server().model<GameModel>();
    // -1 means there is no current mission to compare with. The ids are text and are compared as
    // numbers.
    const int mid = game && game->currentMission ? H::toInt(game->currentMission->mid) : -1;
    if (person && challenge) {
        for (const auto& id : person->challengedMissions) {
            if (H::toInt(std::optional<std::string>(id)) == mid) {
                // Set for all four states, because the button is disabled right after and has to
                // show the check mark in that state too. Disabling it prevents a second challenge
                // for the same mission.
                for (unsigned state :
                    { ControlStateNormal, ControlStateHighlighted, ControlStateSelected, ControlStateDisabled })
                    challenge->setImage(Image::named(kCheckPicture), state);
                challenge->setEnabled(false);
            }
        }
    }
}

// Looks the neighbour up afresh from the tag and does nothing if there is none under that id. The
// row's button goes along to the pop-up with the id and the message.
void FinalScorePanelController::vsButtonTouched(Control& sender)
{
    auto services = ISceneSelectServices::installed();
    auto neighbour = services ? services->getNeighborObject(sender.tag()) : std::nullopt;
    if (!neighbour)
        return;
    const std::string message
        = panelText(4, kChallengeTexts) + " " + neighbour->garden_name + " " + panelText(5, kChallengeTexts);
    auto views = viewManager();
    if (!views)
        return;
    views->show<ChallengePopUp>({ .uid = neighbour->userId,
        .message = message,
        .rowButton = std::dynamic_pointer_cast<Button>(sender.shared_from_this()) });
}

// Starts the same mission again and closes the panel. With no current mission it only plays the
// sound.
void FinalScorePanelController::replayClicked()
{
    H::playSound("WindowClosed");
    auto game = server().model<GameModel>();
    auto mission = game ? game->currentMission : nullptr;
    auto player = server().model<UserModel>();
    if (!mission)
        return;
    // Energy only: the server prices the crystals of a replay.
    if (!player || player->energy() < H::toInt(mission->energy_cost)) {
        // The panel stays open here, so the player can come back to it after the energy pop-up. An
        // absent player model is treated like too little energy.
        if (auto views = viewManager())
            views->showPopup(names::kNotEnoughEnergyPopUp, nullptr, Value());
        return;
    }
    if (auto coordinator = HOGManager::of(viewManager()))
        coordinator->startHOGScene(H::sceneStartRecord(*mission));
    close();
}

// Leaves the play by one of three ways, tried in order: an outro dialogue, the tutorial's next
// step, or hiding the scene at once. The panel closes in each case.
void FinalScorePanelController::buttonClicked()
{
    H::playSound("ClosePopup");
    auto game = server().model<GameModel>();
    auto mission = game ? game->currentMission : nullptr;
    const int mid = mission ? H::toInt(mission->mid) : 0;
    std::weak_ptr<FinalScorePanelController> weak
        = std::static_pointer_cast<FinalScorePanelController>(shared_from_this());
    auto services = ISceneSelectServices::installed();
    auto coordinator = HOGManager::of(viewManager());
    // The dialogue can outlast this panel, so its callback holds the scene manager itself, and
    // only weakly.
    std::weak_ptr<HOGManager> weakCoordinator = coordinator;
    if (services && services->showOutroFor(mid, [weakCoordinator] {
            if (auto coordinator = weakCoordinator.lock())
                coordinator->hideHOGScene();
        })) {
        // The dialogue leaves the scene when it closes.
    } else if (H::tutorial(coordinator) && mission && mission->name == kTutorialMission) {
        // Applies only when the tutorial is running and the mission is the tutorial's own; the
        // scene is not hidden from here then.
        H::postTutorialStep(11, 0);
    } else if (coordinator) {
        coordinator->hideHOGScene();
    }
    close();
}

// Builds the post from the game rules' texts and the current mission. The preview and the actual
// post both call it, so they are put together the same way. Absent rules or texts give empty
// strings.
WallPostInfo FinalScorePanelController::getPostInfo() const
{
    WallPostInfo post;
    auto game = server().model<GameModel>();
    auto rules = game ? game->gameRules : nullptr;
    auto mission = game ? game->currentMission : nullptr;
    const std::string scene = mission ? H::sceneName(*mission) : std::string();
    const std::string title = H::missionText(mission ? mission->name.value_or("") + ".title" : std::string(".title"));
    post.linkBody = rules ? rules->linkBodyFBFinalScoreViral.value_or("") : std::string();
    // The total goes in with its digits grouped, as on the panel, and the scene's title replaces
    // the second mark.
    H::replaceAll(post.linkBody, "%score%", grouped(finalScore));
    H::replaceAll(post.linkBody, "%scene%", title);
    post.linkURL = rules ? rules->appstoreLinkUrl.value_or("") : std::string();
    post.linkTitle = rules ? rules->linkTitleFacebook.value_or("") : std::string();
    post.imageURL = H::thumbnailKey(scene).value_or("");
    // The link is added after the marks are replaced, at the end of the body, since the microblog
    // post is sent with just this text and the picture.
    if (H::chinese())
        post.linkBody += " " + (rules ? rules->appstoreShortLinkUrl.value_or("") : std::string());
    return post;
}

// Hides the scene, then sends the post by microblog in the Chinese edition and otherwise to the
// first social provider. If neither took it, the social pop-up opens instead. The panel closes
// either way.
void FinalScorePanelController::viralTellFriendsButtonPressed()
{
    H::playSound("ButtonClickYes");
    if (auto coordinator = HOGManager::of(viewManager()))
        coordinator->hideHOGScene();
    const WallPostInfo post = getPostInfo();
    bool posted = false;
    if (H::chinese()) {
        posted = MicroblogClient::sharedInstance()->postStatus(post.linkBody, post.imageURL);
    } else {
        auto facade = ISocialWallPost::installed();
        if (facade && facade->isLoggedInToFirstProvider()) {
            // Counts as posted once it is handed over; the outcome of the sending is not waited
            // for.
            sendViralPost(post);
            posted = true;
        }
    }
    if (!posted)
        loginToFacebook();
    close();
}

// The action is tracked only when there is a facade to send through, and before the post is moved
// into it.
void FinalScorePanelController::sendViralPost(WallPostInfo post)
{
    auto facade = ISocialWallPost::installed();
    if (!facade)
        return;
    TrackerWrapper::sharedInstance().trackGameActionWithContext(
        "FinalScore", "viral_message", true, std::nullopt, true);
    facade->postToFirstBoard(std::move(post));
}

void FinalScorePanelController::loginToFacebook()
{
    if (auto views = viewManager())
        views->showSocialPopup(Value::dictionary({ { "index", 4 }, { "closePopup", true } }));
}

// Shows the post without sending it, and leaves the panel open.
void FinalScorePanelController::viralPreviewButtonPressed()
{
    if (auto services = ISceneSelectServices::installed())
        services->showPostPreview(getPostInfo());
}

} // namespace tessaly
