/*
 * Fills the locked-scene popup from a mission record. The constructor binds outlets by name,
 * initWithDict loads the layout and notes the progress bar's full width, and setDataForTCMission
 * then writes the texts, scales the bar and requests the pictures. The remaining quest count comes
 * from the offer host, the reward decoration from the game model; either may be absent, and the
 * rest of the popup is still filled.
 */
#include "store/TimeCrystalLockedScenePopup.h"

#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MissionVO.h"
#include "server/vo/SceneVO.h"
#include "shell/ViewManager.h"
#include "store/IOfferHost.h"
#include "store/OfferSupport.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <charconv>

namespace tessaly {

namespace {

using S = OfferSupport;

// An absent text gives 0, and so does one that does not start with a number, because from_chars
// leaves the value untouched on failure. Parsing stops at the first non-digit: "12a" gives 12.
std::int32_t lockedNumber(const std::optional<std::string>& text)
{
    std::int32_t value = 0;
    if (text)
        std::from_chars(text->data(), text->data() + text->size(), value);
    return value;
}

} // namespace

TimeCrystalLockedScenePopup::TimeCrystalLockedScenePopup()
    : BasePanel(kLayoutName)
{
    setPanelName(kLayoutName);
    outlet("lblHeaderText", lblHeaderText);
    outlet("lblSubHeaderText", lblSubHeaderText);
    outlet("lblUnlockProgressText", lblUnlockProgressText);
    outlet("lblDescription1Text", lblDescription1Text);
    outlet("lblDescription2Text", lblDescription2Text);
    outlet("lblRewardDecorationName", lblRewardDecorationName);
    outlet("lblGainAmount", lblGainAmount);
    outlet("imgViewBanner", imgViewBanner);
    outlet("imgViewDecoration", imgViewDecoration);
    outlet("imgQuestProgressBG", imgQuestProgressBG);
    outlet("imgQuestProgressFront", imgQuestProgressFront);
    action("closeButtonPressed:", [this](Control&) { closeButtonPressed(); });
}

bool TimeCrystalLockedScenePopup::initWithDict(const Value& data)
{
    TRACE_SCOPE(kTraceInfo, "");
    BasePanel::initWithDict(data);
    if (!loadLayout(kLayoutName))
        return false;
    centreViewOnScreen();
    // Measured before any mission data is set, since setDataForTCMission overwrites this frame's
    // width and scales from the laid-out one.
    if (imgQuestProgressFront)
        m_barWidth = imgQuestProgressFront->frame().size.width;
    ViewManager::setCustomFont(*view());
    // init() passes an empty Value, which leaves the labels as the layout has them.
    if (data.isKeyed())
        setDataForTCMission(data["mission"].recordAs<MissionVO>());
    if (!S::pad())
        S::applyPhoneTransform(*view());
    return true;
}

void TimeCrystalLockedScenePopup::setDataForTCMission(std::shared_ptr<MissionVO> mission)
{
    TRACE_SCOPE(kTraceInfo, "");
    if (!mission)
        return;
    tcMission = std::move(mission);
    const std::string name = tcMission->name.value_or("");
    std::string header = S::uiText("title", kTexts);
    S::replaceAll(header, "#missionname#", S::missionText(name + ".title"));
    S::setText(lblHeaderText, header);
    const int required = tcMission->m_numQuestRequired;
    std::string subHeader = S::uiText("subtitle", kTexts);
    S::replaceAll(subHeader, "#questnumber#", std::to_string(required));
    S::setText(lblSubHeaderText, subHeader);
    auto host = IOfferHost::installed();
    // Without a host nothing counts as remaining, so a mission asking for 5 quests reads "5/5".
    const int remaining = host ? host->remainingNumberOfQuestForMission(lockedNumber(tcMission->mid)) : 0;
    std::string progress = S::uiText("unlockprogress", kTexts);
    S::replaceAll(progress, "#outof#", outOf(required, remaining));
    S::setText(lblUnlockProgressText, progress);
    if (imgQuestProgressFront) {
        Rect bar = imgQuestProgressFront->frame();
        // With a laid-out width of 200, 5 quests required and 2 remaining, the fill is 200 * 3 / 5
        // = 120. The zero check keeps the division defined.
        bar.size.width = required != 0 ? m_barWidth * double(required - remaining) / double(required) : kEmptyBarWidth;
        imgQuestProgressFront->setFrame(bar);
    }
    const std::string description = S::missionText(name + ".description");
    // "###" separates the paragraphs: "A###B###C" puts A in the first label and B in the second,
    // and C is not shown. Without a marker neither label is written.
    if (const auto split = description.find("###"); split != std::string::npos) {
        S::setText(lblDescription1Text, description.substr(0, split));
        const std::string rest = description.substr(split + 3);
        S::setText(lblDescription2Text, rest.substr(0, rest.find("###")));
    }
    auto scene = tcMission->sceneRecord();
    S::stream(viewManager(), S::sceneThumbnail(scene && scene->name ? *scene->name : std::string()), imgViewBanner);
    auto game = server().model<GameModel>();
    auto decoration = game ? game->getDecorationWithDid(lockedNumber(tcMission->m_reward_decoration_id)) : nullptr;
    // When no decoration is found, its picture, name and gain keep what the layout gave them.
    if (decoration) {
        S::stream(viewManager(), S::decorationThumbnail(*decoration), imgViewDecoration);
        S::setText(lblRewardDecorationName, decoration->title.value_or(""));
        S::setText(lblGainAmount, "+" + decoration->reputation.value_or("0"));
    }
}

std::string TimeCrystalLockedScenePopup::outOf(int required, int remaining)
{
    return std::to_string(required - remaining) + "/" + std::to_string(required);
}

void TimeCrystalLockedScenePopup::closeButtonPressed()
{
    TRACE_SCOPE(kTraceInfo, "");
    close();
}

} // namespace tessaly
