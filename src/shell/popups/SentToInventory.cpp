/*
 * Turns a decoration record into a confirmation box with a title, a message naming the item and a
 * thumbnail. initWithDict reads the record and the isDailyBonus flag, has itemName and wordingFor
 * build the texts, then lets loadImages request the picture. The record is kept in the decoration
 * member, which loadImages reads, so it must be set first. Title, message and item name fall back
 * to their lookup keys when the text store lacks them.
 */
#include "shell/popups/SentToInventory.h"

#include "server/Logger/TraceLog.h"
#include "server/texts/UITextManager.h"
#include "server/vo/DecorationVO.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly {

namespace {

// Replaces just the first occurrence: "Got %nameItem%!" with "Oak" becomes "Got Oak!". A text
// without the placeholder comes back unchanged.
std::string replaced(std::string text, std::string_view placeholder, const std::string& with)
{
    if (auto at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), with);
    return text;
}

std::string inventoryUiText(const char* key, const char* className)
{
    return UITextManager::getUITextByKey(key, className).value_or(std::string(className) + "." + key);
}

} // namespace

SentToInventory::SentToInventory()
{
    outlet("decorationThumbnail", decorationThumbnail);
    outlet("messageText", messageText);
    outlet("tileText", tileText);
    outlet("buttonClose", buttonClose);
    outlet("buttonOk", buttonOk);
    action("okButtonClicked:", [this](Control&) { okButtonClicked(); });
    action("closeButtonClicked:", [this](Control&) { closeButtonClicked(); });
}

std::pair<std::string, std::string> SentToInventory::wordingFor(bool isDailyBonus, const std::string& name)
{
    if (isDailyBonus)
        return { inventoryUiText("mystery", "DailyBonusCompletePopup"),
            replaced(inventoryUiText("congrats", "DailyBonusCompletePopup"), "%rewardName%", name) };
    return { inventoryUiText("featured_item_buy_title", "NewspaperPopup"),
        replaced(inventoryUiText("featured_item_buy_desc", "NewspaperPopup"), "%nameItem%", name) };
}

std::string SentToInventory::itemName(const DecorationVO& item)
{
    // A decoration named oak is looked up as "oak.title", and that key itself is shown if no text
    // exists; a missing name gives ".title".
    const std::string key = item.name.value_or("") + ".title";
    return UITextManager::getDecorationTextByKey(key).value_or(key);
}

bool SentToInventory::initWithDict(const Value& data)
{
    BasePanel::init();
    if (!loadLayout(kClassName))
        return false;
    centreViewOnScreen();
    // Data that isn't keyed leaves the layout's own texts and picture in place, and the method
    // still succeeds.
    if (data.isKeyed()) {
        if (const Value* item = data.find("decoration"))
            decoration = item->recordAs<DecorationVO>();
        // Without a decoration the name is empty, so the placeholder simply vanishes from the
        // message.
        const std::string name = decoration ? itemName(*decoration) : std::string();
        const auto [title, message] = wordingFor(data["isDailyBonus"].asBool(), name);
        tileText->setText(title);
        messageText->setText(message);
        loadImages();
        setPanelName(kClassName);
    }
    ViewManager::setCustomFontAndShadow(*view());
    buttonOk->setTitle(panelText(3, kClassName));
    return true;
}

void SentToInventory::viewDidLoad()
{
    playSound(sounds::kItemStorage);
}

void SentToInventory::loadImages()
{
    if (!decoration || !decoration->image_path)
        return;
    const std::string url
        = std::string(GameModel::kThumbnailFolder) + *decoration->image_path + GameModel::kThumbnailFile;
    // The streaming hook is optional; without it no picture is requested for the thumbnail.
    if (auto views = viewManager(); views && views->hooks().streamToImageView)
        views->hooks().streamToImageView(url, decorationThumbnail);
}

void SentToInventory::okButtonClicked()
{
    auto self = shared_from_this();
    playSound(sounds::kButtonClickYes);
    close();
    TRACE_LINE(kTraceInfo, "close Button Clicked.");
}

void SentToInventory::closeButtonClicked()
{
    auto self = shared_from_this();
    close();
    TRACE_LINE(kTraceInfo, "close Button Clicked.");
}

} // namespace tessaly
