/*
 * Fills and runs the popup shown after a chapter purchase. The constructor registers outlets and
 * button actions, and initWithDict loads the layout, then writes the chapter name, reward picture
 * and texts into the bound views. The story kept in m_currentStory is what the play button later
 * hands to the offer host. Without keyed data the popup still opens, but with the layout's own
 * contents and no sound.
 */
#include "store/ChapterUnlockedPopup.h"

#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/StoryVO.h"
#include "shell/ViewManager.h"
#include "store/IOfferHost.h"
#include "store/OfferSupport.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly {

namespace {

using S = OfferSupport;

} // namespace

ChapterUnlockedPopup::ChapterUnlockedPopup()
    : BasePanel(kLayoutName)
{
    setPanelName(kLayoutName);
    outlet("m_chapterThumbnail", m_chapterThumbnail);
    outlet("m_chapterName", m_chapterName);
    outlet("m_popupTitle", m_popupTitle);
    outlet("m_popupDesc", m_popupDesc);
    outlet("m_buttonPlayNow", m_buttonPlayNow);
    outlet("m_playNowLabelIphone", m_playNowLabelIphone);
    action("playNowButtonClicked:", [this](Control&) { playNowButtonClicked(); });
    action("closeButtonClicked:", [this](Control&) { closeButtonClicked(); });
}

bool ChapterUnlockedPopup::initWithDict(const Value& data)
{
    TRACE_SCOPE(kTraceInfo, "");
    BasePanel::initWithDict(data);
    // The outlets are bound by the layout, so nothing below may touch them before it has loaded; a
    // failed load fails the whole popup.
    if (!loadLayout(kLayoutName))
        return false;
    centreViewOnScreen();
    if (data.isKeyed()) {
        m_currentStory = data["storyParam"].recordAs<StoryVO>();
        // The chapter's name stands as a heading of its own: no full stop after it, and never a
        // Latin one after Chinese characters.
        if (m_currentStory)
            S::setText(m_chapterName, S::storyText(m_currentStory->name.value_or("") + ".title"));
        auto game = server().model<GameModel>();
        const auto did = static_cast<std::int32_t>(longLongValueOf(data["rewardDID"]));
        // With no game model or no decoration under this id, the thumbnail is left as the layout
        // has it.
        if (auto decoration = game ? game->getDecorationWithDid(did) : nullptr)
            S::stream(viewManager(), S::decorationThumbnail(*decoration), m_chapterThumbnail);
        S::setText(m_popupTitle, S::uiText("unlocked_popup_title", kTexts));
        S::setText(m_popupDesc, S::uiText("unlocked_popup_desc", kTexts));
        const std::string play = S::uiText("unlocked_popup_btn_text", kTexts);
        if (S::pad()) {
            // On a pad the button draws its own title, set for each of the three states; elsewhere
            // a separate label carries the text.
            if (m_buttonPlayNow)
                for (unsigned state : { ControlStateNormal, ControlStateHighlighted, ControlStateSelected })
                    m_buttonPlayNow->setTitle(play, state);
        } else {
            S::setText(m_playNowLabelIphone, play);
        }
        playSound(kSound);
    }
    ViewManager::setCustomFont(*view());
    return true;
}

void ChapterUnlockedPopup::playNowButtonClicked()
{
    TRACE_SCOPE(kTraceInfo, "");
    // Without a host or a story nothing is started, yet the popup still closes.
    if (auto host = IOfferHost::installed(); host && m_currentStory)
        host->startSelectPanel(std::to_string(m_currentStory->stid));
    close();
}

void ChapterUnlockedPopup::closeButtonClicked()
{
    TRACE_SCOPE(kTraceInfo, "");
    close();
}

} // namespace tessaly
