#pragma once

#include "foundation/RunLoop.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "shell/BasePanel.h"
#include "shell/SharedNames.h"

#include <memory>
#include <string>

namespace tessaly {

class Button;
class Label;
class SocialUser;
class View;

// The banner over a neighbour's garden: the neighbour's avatar, name and level, the garden's
// likes, the like button (while a like is allowed) and the hopping Blitz mark, which offers a
// Blitz round on a mission the player's reputation allows. The social manager keeps one banner
// per visit and fills it again for each garden shown, on its own view manager.
class VisitFriendsGardenController : public BasePanel, public ActionManagerDelegate {
public:
    static constexpr const char* kLayoutName = "VisitFriendsGarden";
    static constexpr const char* kTexts = "VisitFriendsGardenController";
    static constexpr const char* kLikeButtonPicture = "_btn_like_tw.png";
    static constexpr const char* kHopAnimation = "CloseView";
    static constexpr int kLikeActionId = 76638;
    static constexpr double kOriginX = 390;
    static constexpr double kOriginY = 60;
    static constexpr double kHopInterval = 3.0;
    static constexpr double kHopDuration = 0.2;
    static constexpr double kHopHeight = 8;

    VisitFriendsGardenController();
    ~VisitFriendsGardenController() override;
    bool init() override;

    void updateName(const std::string& name, int level, int likes, bool likeAllowed);
    void likeButtonPressed();
    void executionCompletedWithActionId(int actionId, const Value& object) override;
    void updateBlitzButton();
    void animateFinished();
    void blitzExclamationClicked();
    void hideBlitzExclamation();
    void setBlitzMarkVisible(bool visible);
    // Takes the banner off the garden and stops the hop.
    void cleanup();

    // How far the mark stands above its resting place on screen now (points, up positive).
    double exclamationOffset() const;
    bool isHopping() const { return bool(timer); }

    std::shared_ptr<View> nbrPhoto;
    std::shared_ptr<Label> displayNameLabel, level, likes, m_title;
    std::shared_ptr<Button> likeButton, exclamation;
    int likeCount = 0;
    TimerRef timer;
    std::shared_ptr<SocialUser> socialUser;

private:
    void stopTimer();
    std::string likeString() const;

    double m_exclamationRestY = 0;
};

} // namespace tessaly
