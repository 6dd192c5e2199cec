/*
 * Fills the hint shop for one kind of tool. The constructor ties layout names to members and
 * button actions; initWithDict then loads the layout, centres the panel and passes the data to
 * setPopUpWithDataFor. That method turns the kind into a row of kKinds, whose price key picks the
 * offers from the GameModel, and builds the tiles from them. startLoading works on those tiles, so
 * it disables buttons only once they exist.
 */
#include "hog/play/HintJamPopup.h"

#include "foundation/CheckedNumber.h"
#include "hog/play/BuyGoodsTile.h"
#include "hog/play/HintJamVO.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/player/UserModel.h"
#include "server/texts/UITextManager.h"
#include "shell/ViewManager.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <cmath>

namespace tessaly {

namespace {

constexpr double kGameHeight = 768;

// A row's place is its kind less one: kind 3 reads row 2, "flashHintKey". A new row also needs the
// upper bound in kindInfo raised.
const HintJamPopup::KindInfo kKinds[] = {
    { "gogglesHintKey", 4, "icon_gog.png", 2 },
    { "thermoHintKey", 3, "icon_therm.png", 3 },
    { "flashHintKey", 5, "hint_flash.png", 4 },
};

// A price: a whole figure of 0 or more, else 0.
std::int32_t intOf(const Value& value)
{
    return static_cast<std::int32_t>(figureOf(value, NumberRange::nonNegative32()).value_or(0));
}

} // namespace

const HintJamPopup::KindInfo* HintJamPopup::kindInfo(int kind)
{
    return kind >= 1 && kind <= 3 ? &kKinds[kind - 1] : nullptr;
}

HintJamPopup::HintJamPopup()
{
    outlet("m_info", m_info);
    outlet("haveGoldText", haveGoldText);
    outlet("tileText", tileText);
    outlet("tile1View", tile1View);
    outlet("tile2View", tile2View);
    outlet("tile3View", tile3View);
    outlet("busyIndicator", busyIndicator);
    action("closeButtonClicked:", [this](Control&) { closeButtonClicked(); });
    action("buyButtonClicked:", [this](Control&) { buyButtonClicked(); });
}

bool HintJamPopup::initWithDict(const Value& data)
{
    BasePanel::initWithDict(data);
    if (!loadLayout(kLayoutName))
        return false;
    auto panel = view();
    const Size size = panel->frame().size;
    // Centres the panel on whole points: a 501 point high panel gets y = floor(384 - 250.5) = 133.
    panel->setFrame({ { std::floor(ViewManager::screenWidthPoints() / 2 - size.width / 2),
                          std::floor(kGameHeight / 2 - size.height / 2) },
        size });
    setPopUpWithDataFor(data);
    return true;
}

// Needs a loaded layout, since it styles view() at the end. It may run again: old tiles are
// replaced. A kind outside 1 to 3 leaves the heading as it was and shows no offers.
void HintJamPopup::setPopUpWithDataFor(const Value& data)
{
    auto user = server().user();
    if (haveGoldText)
        haveGoldText->setText(panelText(2, kLayoutName) + " " + std::to_string(user ? user->realCash() : 0));
    kind = data.isKeyed() ? intOf(data["kind"]) : 0;
    std::vector<std::shared_ptr<HintJamVO>> offers;
    if (const KindInfo* info = kindInfo(kind)) {
        std::string heading = UITextManager::getUITextByKey(kHeadingText, kHeadingTexts).value_or(kHeadingText);
        // Only the first placeholder is replaced. A heading without one is shown unchanged, as
        // replacing at npos would throw.
        if (auto at = heading.find(kToolNamePlaceholder); at != std::string::npos)
            heading.replace(at, std::string_view(kToolNamePlaceholder).size(), panelText(info->nameText, kLayoutName));
        if (tileText)
            tileText->setText(heading);
        auto models = server().models();
        auto game = models ? models->getModelAs<GameModel>(GameModel::kClassName) : nullptr;
        if (game && game->hintJamDictionary.isKeyed())
            offers = recordsOf<HintJamVO>(game->hintJamDictionary[info->priceKey]);
    }
    // A shorter price list shows the offers it has; the rest of the hosts stay empty.
    const std::shared_ptr<View> hosts[] = { tile1View, tile2View, tile3View };
    // Old tiles leave their hosts before new ones come, or a second filling would stack them. With
    // two offers, the third pass clears tiles[2] and stops there.
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (tiles[i] && tiles[i]->view())
            tiles[i]->view()->removeFromSuperview();
        tiles[i].reset();
        if (i >= offers.size() || !offers[i])
            continue;
        const auto& offer = *offers[i];
        tiles[i] = BuyGoodsTile::initWithKind(
            kind, offer.cost, offer.quantity, offer.isPremium, offer.hintId, viewManager());
        if (tiles[i] && hosts[i])
            hosts[i]->addSubview(tiles[i]->view());
    }
    ViewManager::setCustomFont(*view());
    if (busyIndicator)
        busyIndicator->setHidden(true);
    if (m_info)
        m_info->setText(panelText(1, kLayoutName));
}

void HintJamPopup::startLoading()
{
    if (busyIndicator) {
        busyIndicator->setHidden(false);
        busyIndicator->startAnimating();
    }
    // Places without an offer hold a null tile.
    for (const auto& tile : tiles)
        if (tile && tile->buyButton)
            tile->buyButton->setEnabled(false);
}

void HintJamPopup::closeButtonClicked()
{
    if (busyIndicator)
        busyIndicator->stopAnimating();
    close();
}

void HintJamPopup::buyButtonClicked()
{
    close();
}

} // namespace tessaly
