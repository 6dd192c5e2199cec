#pragma once

#include "hog/play/ISocialWallPost.h"
#include "server/vo/GameRulesVO.h"
#include "shell/BasePanel.h"
#include "shell/SharedNames.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tessaly {

class Button;
class ImageView;
class ProgressStatusVO;
class Label;

// The result of a blitz round: found of offered, the silver, experience and gold earned (each
// beside its icon, the gold only when the play won some), a wall post with its preview, and the
// way back to the garden.
class FinalScorePanelBlitz : public BasePanel {
public:
    static constexpr const char* kClassName = "FinalScorePanelBlitz";
    static constexpr const char* kLayoutName = kClassName;
    static constexpr const char* kBoxId = "blitzResultBox";
    // On a phone the box is drawn this much larger (as large as the panel holds): its smallest
    // texts (20 points) read at 12 of the phone's points.
    static constexpr double kPhoneBoxScale = 1.5;
    static constexpr const char* kThankYouPicture = "_thankyou_window_tw.png";
    static constexpr const char* kEventContext = "FinalScoreBlitz";
    static constexpr const char* kThumbnailKey = "Scenes/thumbnails/";
    static constexpr int kSocialLoginTab = 4;

    // The analytics event of a post (context, action); the tracker when unset.
    using EventSink = std::function<void(const std::string& context, const std::string& action)>;
    static void setEventSink(EventSink sink);

    struct Args {
        // The round's tally and the progress record the server answered.
        std::int32_t found = 0, total = 0;
        std::shared_ptr<ProgressStatusVO> progress {};
    };

    FinalScorePanelBlitz();

    bool init() override { return initWith({}); }
    bool initWith(const Args& args);

    void buttonClicked();
    void viralTellFriendsButtonPressed();
    void viralPreviewButtonPressed();
    WallPostInfo getPostInfo() const;
    void sendViralPost(WallPostInfo post);
    void loginToFacebook();

    std::int32_t objFound = 0;
    std::int32_t totalObjs = 0;
    std::shared_ptr<Label> titleText, coinText, repText, goldText, m_reward;
    std::shared_ptr<ImageView> m_tk, imgViewCoin, imgViewXP, imgViewGold;
    std::shared_ptr<Button> viralTellFriendsButton, viralPreviewButton, closeButton;
};

} // namespace tessaly
