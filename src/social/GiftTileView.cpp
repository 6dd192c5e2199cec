/*
 * Draws one gift in a selectable grid tile and prepares the records that such tiles show. The two
 * GiftTileData makers wrap a gift with its locked state, and laoadTileData reads that record to
 * set the title, the lock, the selection and the picture. Titles pass first through editionTitle,
 * which looks the gift's key up in the text store, and then through shownGiftTitle, which
 * translates the special ones. Views are reused for other gifts, so a load has to reset whatever
 * the previous gift left behind, and m_shownUrl remembers which picture is in place.
 */
#include "social/GiftTileView.h"

#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/player/UserModel.h"
#include "server/texts/UITextManager.h"
#include "shell/ViewManager.h"
#include "social/GiftVO.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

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
    // rfind with position 0 can match only at the start, so this is a test for the prefix; other
    // titles pass unchanged.
    if (title.rfind(GiftTileView::kEnergyPrefix, 0) != 0)
        return title;
    const std::string energy = giftTileText("4");
    std::string shown;
    std::size_t from = 0;
    // Replaces each "Energy" by the translated word. The search resumes in the original title, 6
    // characters on, so a translation that itself contains "Energy" cannot loop. If the word is
    // "Energie", "Energy x5" matches at 0, from becomes 6, and the rest " x5" is appended after
    // the loop.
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
    : SelectableTileView(kSelectedNotification)
{
    outlet("thumbnailImage", thumbnailImage);
    if (!loadTileLayout(kLayoutName))
        return;
    descText->setHidden(true);
}

bool GiftTileView::pictureShown() const
{
    // A picture view is added before its stream has delivered, so having a child is not enough: it
    // must hold an image.
    for (const auto& child : thumbnailImage ? thumbnailImage->subviews() : std::vector<std::shared_ptr<View>> {})
        if (auto picture = std::dynamic_pointer_cast<ImageView>(child); picture && picture->image())
            return true;
    return false;
}

std::shared_ptr<GiftTileData> GiftTileView::record() const
{
    return data().recordAs<GiftTileData>();
}

std::string GiftTileView::editionTitle(const std::string& key, const std::string& served)
{
    // An empty key has nothing to look up, so the title the server sent is used.
    if (key.empty())
        return served;
    const std::string path = std::string(kGiftTitles) + "." + key;
    auto title = UITextManager::getUITextByKey(key, kGiftTitles);
    // A text the store does not hold answers its own path.
    return title && !title->empty() && *title != path ? *title : served;
}

void GiftTileView::laoadTileData()
{
    auto tile = record();
    if (!tile || !tile->gift || !view())
        return;
    const GiftVO& gift = *tile->gift;
    titleText->setText(shownGiftTitle(editionTitle(gift.gift_key.value_or(""), gift.title.value_or(""))));
    auto player = ViewManager::serverOf(views()).user();
    // With no player the level counts as 0, so a gift that needs level 1 or more shows its
    // requirement.
    const int level = player ? player->level() : 0;
    // At level 5 a gift with unlock level 8 shows the requirement; at level 8 the test fails and
    // the tile is unlocked. Both branches set descText's visibility, because a reused view may
    // still show the last gift's text.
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
    // Read after the branch above, which may just have cleared isLocked.
    lockedImage->setHidden(!tile->isLocked);
    showSelected(tile->selected);
    // Each load streams into a picture of its own inside the thumbnail, so that a load still on
    // its way for a gift this reused view showed before lands in a picture no longer shown.
    const std::string url = gift.image_url.value_or("");
    // Keeps the picture when the same gift is loaded again, which avoids a new stream. The subview
    // test matters when nothing was streamed last time: the URL is already remembered then, but
    // the next load still tries again.
    if (url == m_shownUrl && !thumbnailImage->subviews().empty())
        return;
    while (!thumbnailImage->subviews().empty())
        thumbnailImage->subviews().back()->removeFromSuperview();
    m_shownUrl = url;
    auto manager = views().lock();
    if (!url.empty() && manager && manager->hooks().streamToImageView) {
        // Only the size is taken from the frame, because the picture is placed in the thumbnail's
        // own coordinates and starts at 0, 0.
        const Rect frame = thumbnailImage->frame();
        auto picture = std::make_shared<ImageView>(Rect(0, 0, frame.size.width, frame.size.height));
        picture->setContentMode(ContentMode::ScaleAspectFit);
        thumbnailImage->addSubview(picture);
        manager->hooks().streamToImageView(url, picture);
    }
}

} // namespace tessaly
