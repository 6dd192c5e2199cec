/*
 * Fills a popup of six fixed slots with the applications in the game model's share_apps. The
 * constructor ties the layout's outlets to per-slot arrays, and loading the layout must succeed
 * before anything is placed or filled. fillSlots then selects one slot at a time into the temp_
 * members, writes through them, and records the slot's store address. A tap finds that address
 * again through the button's tag.
 */
#include "store/ShareAppPopUp.h"

#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/texts/UITextManager.h"
#include "shell/ViewManager.h"
#include "store/XPromoOfferVO.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "window/Application.h"

namespace tessaly {

namespace {

std::string crossText(const std::string& name, const char* type)
{
    // Without a translation the key itself is shown: name "farm" with type "title" gives
    // "farm.title".
    return UITextManager::getCrossTextByKey(name, type).value_or(name + "." + type);
}

} // namespace

ShareAppPopUp::ShareAppPopUp()
    : BasePanel(kLayoutName)
{
    setPanelName(kClassName);
    for (int i = 0; i < kSlots; ++i) {
        // The layout counts its outlets from 1 and the arrays from 0, so m_btn[0] is bound to
        // "m_btn_1" and m_btn[5] to "m_btn_6".
        const std::string n = std::to_string(i + 1);
        const auto slot = static_cast<std::size_t>(i);
        outlet("m_imageview_" + n, m_imageview[slot]);
        outlet("m_title_" + n, m_title[slot]);
        outlet("m_des_" + n, m_des[slot]);
        outlet("m_btn_" + n, m_btn[slot]);
    }
    action("closeButtonClicked:", [this](Control&) { closeButtonClicked(); });
}

bool ShareAppPopUp::loadPopup()
{
    if (!loadLayout(kLayoutName))
        return false;
    if (auto root = view())
        ViewManager::setCustomFont(*root);
    return true;
}

bool ShareAppPopUp::initWithDict(const Value& data)
{
    TRACE_SCOPE(kTraceInfo, "");
    BasePanel::initWithDict(data);
    if (!loadPopup())
        return false;
    centreViewOnScreen();
    fillSlots();
    return true;
}

bool ShareAppPopUp::init()
{
    BasePanel::init();
    if (!loadPopup())
        return false;
    // Unlike initWithDict, this path sets a full-width frame at a fixed height and never calls
    // fillSlots, so the buttons get no tags or targets here.
    if (auto root = view())
        root->setFrame({ 0, kLowerY, ViewManager::screenWidthPoints(), kHeight });
    return true;
}

void ShareAppPopUp::fillSlots()
{
    auto game = server().model<GameModel>();
    const std::vector<CrossPromotionVO> apps = CrossPromotionVO::rowsOf(game ? game->share_apps : Value());
    auto views = viewManager();
    // Null without a view manager or when no hook is installed; the pictures then stay as the
    // layout has them.
    const auto stream = views ? views->hooks().streamToImageView : nullptr;
    m_filled = 0;
    // Stops at whichever ends first, the list or the slots: of eight applications the first six
    // are shown.
    for (std::size_t i = 0; i < apps.size() && i < kSlots; ++i) {
        const int index = static_cast<int>(i);
        const CrossPromotionVO& app = apps[i];
        set_temp_obj(index);
        set_app_store_url(index, app.app_store_url);
        if (temp_btn) {
            // The tag is the slot index, which ButtonClicked uses to look up the address.
            temp_btn->setTag(index);
            // Earlier targets are cleared first, otherwise filling the slots again would make one
            // tap open the address twice.
            temp_btn->removeAllTargets();
            temp_btn->addTarget([this](Control& sender) { ButtonClicked(sender); }, ControlEventTouchUpInside);
        }
        if (stream && temp_iv && !app.image_path.empty())
            stream(app.image_path, temp_iv);
        if (temp_title)
            temp_title->setText(crossText(app.name, "title"));
        if (temp_des)
            temp_des->setText(crossText(app.name, "description"));
        // Set in both directions, so a button hidden by an earlier fill returns once its
        // application has an address.
        if (temp_btn)
            temp_btn->setHidden(app.app_store_url.empty());
        ++m_filled;
    }
    // A slot still to come has nothing to download.
    for (std::size_t slot = static_cast<std::size_t>(m_filled); slot < kSlots; ++slot)
        if (m_btn[slot])
            m_btn[slot]->setHidden(true);
}

void ShareAppPopUp::set_temp_obj(int index)
{
    // An index out of range leaves the temp_ members on the slot chosen before.
    if (index < 0 || index >= kSlots)
        return;
    const auto slot = static_cast<std::size_t>(index);
    temp_iv = m_imageview[slot];
    temp_title = m_title[slot];
    temp_des = m_des[slot];
    temp_btn = m_btn[slot];
}

void ShareAppPopUp::set_app_store_url(int index, const std::string& url)
{
    if (index < 0 || index >= kSlots)
        return;
    m_appUrls[static_cast<std::size_t>(index)] = url;
}

void ShareAppPopUp::ButtonClicked(Control& sender)
{
    const int tag = sender.tag();
    // The tag comes from the sender, so it is checked before it indexes the array.
    if (tag < 0 || tag >= kSlots)
        return;
    const std::string& url = m_appUrls[static_cast<std::size_t>(tag)];
    TRACE_LINE(kTraceInfo, "share-app slot {} opens {}", tag, url);
    if (!url.empty())
        Application::shared().openURL(url);
}

void ShareAppPopUp::closeButtonClicked()
{
    close();
}

} // namespace tessaly
