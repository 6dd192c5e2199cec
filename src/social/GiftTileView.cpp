#include "social/GiftTileView.h"

#include "foundation/NotificationCenter.h"
#include "server/Logger/TraceLog.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/player/UserModel.h"
#include "server/texts/UITextManager.h"
#include "shell/LayoutRoot.h"
#include "shell/ViewManager.h"
#include "social/GiftVO.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"

#include <fmt/format.h>

namespace tessaly {

namespace {

std::string giftTileText(const char* key)
{
    return UITextManager::getPanelTextByKey(key, GiftTileView::kLayoutName).value_or("");
}

// The title as the tile shows it: the mystery gift and the energy gifts in the player's language.
std::string shownGiftTitle(const std::string& title)
{
    if (title == GiftTileView::kMysteryTitle)
        return giftTileText("3");
    if (title.rfind(GiftTileView::kEnergyPrefix, 0) != 0)
        return title;
    const std::string energy = giftTileText("4");
    std::string shown;
    std::size_t from = 0;
    for (std::size_t at = title.find("Energy"); at != std::string::npos; at = title.find("Energy", from)) {
        shown += title.substr(from, at - from) + energy;
        from = at + 6;
    }
    return shown + title.substr(from);
}

} // namespace

std::shared_ptr<GiftTileData> GiftTileData::initWithLockedGift(std::shared_ptr<GiftVO> gift)
{
    auto tile = std::make_shared<GiftTileData>();
    tile->gift = std::move(gift);
    tile->isLocked = true;
    return tile;
}

std::shared_ptr<GiftTileData> GiftTileData::initWithUnLockedGift(std::shared_ptr<GiftVO> gift)
{
    auto tile = std::make_shared<GiftTileData>();
    tile->gift = std::move(gift);
    return tile;
}

GiftTileView::GiftTileView()
{
    outlet("titleText", titleText);
    outlet("descText", descText);
    outlet("thumbnailImage", thumbnailImage);
    outlet("checkMark", checkMark);
    outlet("backgroundImage", backgroundImage);
    outlet("lockedImage", lockedImage);
    outlet("tapButton", tapButton);
    action("tileSelected:", [this](Control&) { tileSelected(); });
    auto loadedRoot = loadLayoutRoot(kLayoutName, *this);
    if (!loadedRoot) {
        return;
    }
    setView(loadedRoot);
    ViewManager::setCustomFont(*view());
    checkMark->setHidden(true);
    descText->setHidden(true);
    lockedImage->setHidden(true);
}

bool GiftTileView::pictureShown() const
{
    for (const auto& child : thumbnailImage ? thumbnailImage->subviews() : std::vector<std::shared_ptr<View>> {})
        if (auto picture = std::dynamic_pointer_cast<ImageView>(child); picture && picture->image())
            return true;
    return false;
}

std::shared_ptr<GiftTileData> GiftTileView::record() const
{
    return data().recordAs<GiftTileData>();
}

void GiftTileView::laoadTileData()
{
    auto tile = record();
    if (!tile || !tile->gift || !view())
        return;
    const GiftVO& gift = *tile->gift;
    selected = tile->selected;
    titleText->setText(shownGiftTitle(gift.title.value_or("")));
    auto player = UserModel::shared();
    const int level = player ? player->level() : 0;
    if (level < gift.gift_unlock_level) {
        descText->setText(ProgramSettings::isPadDevice()
                ? fmt::format("{} {} {}", giftTileText("2"), gift.gift_unlock_level, giftTileText("1"))
                : fmt::format("{} {}", giftTileText("2"), gift.gift_unlock_level));
        descText->setHidden(false);
    } else {
        // Delivered locked, but the player has reached its level since: choosable.
        descText->setHidden(true);
        tile->isLocked = false;
    }
    lockedImage->setHidden(!tile->isLocked);
    checkMark->setHidden(!selected);
    backgroundImage->setHighlighted(selected);
    // Each load streams into a picture of its own inside the thumbnail, so that a load still on
    // its way for a gift this reused view showed before lands in a picture no longer shown.
    const std::string url = gift.image_url.value_or("");
    if (url == m_shownUrl && !thumbnailImage->subviews().empty())
        return;
    while (!thumbnailImage->subviews().empty())
        thumbnailImage->subviews().back()->removeFromSuperview();
    m_shownUrl = url;
    auto views = ViewManager::sharedInstance();
    if (!url.empty() && views && views->hooks().streamToImageView) {
        const Rect frame = thumbnailImage->frame();
        auto picture = std::make_shared<ImageView>(Rect(0, 0, frame.size.width, frame.size.height));
        picture->setContentMode(ContentMode::ScaleAspectFit);
        thumbnailImage->addSubview(picture);
        views->hooks().streamToImageView(url, picture);
    }
}

void GiftTileView::tileSelected()
{
    auto views = ViewManager::sharedInstance();
    if (views && views->hooks().playSound)
        views->hooks().playSound(kTapSound);
    auto tile = record();
    if (!tile || tile->isLocked)
        return;
    backgroundImage->setHighlighted(!backgroundImage->isHighlighted());
    selected = backgroundImage->isHighlighted();
    checkMark->setHidden(!selected);
    tile->selected = selected;
    NotificationCenter::defaultCenter().post(
        kSelectedNotification, nullptr, Value::dictionary({ { "object", data() } }));
}

} // namespace tessaly
