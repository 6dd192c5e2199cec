/*
 * Builds the popup that sells energy for gold. The constructor names the outlets and the close
 * action, initWithDict loads the layout, and initializeView then pairs each holder with a price
 * row, a tile and a picture by the same index. The gold label is written once during set-up and
 * again whenever the player's gold notification arrives, until the destructor removes the
 * observer.
 */
#include "store/NotEnoughEnergyPopUp.h"

#include "foundation/NotificationCenter.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/player/UserModel.h"
#include "shell/ViewManager.h"
#include "store/EnergyTile.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly {

namespace {

// Indexed by tile position, so it needs at least kTiles entries, in the same order as the price
// rows.
constexpr const char* kEnergyPictures[]
    = { "tile_energy.png", "tile_energy2.png", "tile_energy3.png", "tile_energy4.png" };

} // namespace

NotEnoughEnergyPopUp::NotEnoughEnergyPopUp()
    : BasePanel(kLayoutName)
{
    setPanelName(kLayoutName);
    outlet("tile1View", tile1View);
    outlet("tile2View", tile2View);
    outlet("tile3View", tile3View);
    outlet("tile4View", tile4View);
    outlet("haveGoldText", haveGoldText);
    outlet("m_title", m_title);
    outlet("m_description", m_description);
    outlet("m_buymore", m_buymore);
    action("closeButtonPressed:", [this](Control&) { closeButtonPressed(); });
}

NotEnoughEnergyPopUp::~NotEnoughEnergyPopUp()
{
    // The gold observer captures a raw this; left registered, it would call into a destroyed popup
    // at the next change.
    NotificationCenter::defaultCenter().removeObserver(this);
}

bool NotEnoughEnergyPopUp::initWithDict(const Value& data)
{
    TRACE_SCOPE(kTraceInfo, "");
    BasePanel::initWithDict(data);
    // Stops before initializeView, so a popup without its layout builds no tiles and observes
    // nothing.
    if (!loadLayout(kLayoutName))
        return false;
    centreViewOnScreen();
    initializeView();
    return true;
}

void NotEnoughEnergyPopUp::initializeView()
{
    auto game = server().model<GameModel>();
    const std::vector<EnergyCostVO> rows = EnergyCostVO::rowsOf(game ? game->energyCost : Value());
    const std::shared_ptr<View> holders[kTiles] = { tile1View, tile2View, tile3View, tile4View };
    // Holder, row and picture share the index, and a skipped holder does not shift the rest. With
    // three rows, i = 3 fails the row test and tile4View is hidden.
    for (std::size_t i = 0; i < kTiles; ++i) {
        if (!holders[i])
            continue;
        // A holder without a row stays hidden: an offer the server does not price cannot be bought.
        if (i >= rows.size()) {
            holders[i]->setHidden(true);
            continue;
        }
        tiles[i] = EnergyTile::initWithNibName(viewManager());
        if (!tiles[i])
            continue;
        tiles[i]->mode = EnergyTile::Mode::Gold;
        if (tiles[i]->energyIconImageView)
            tiles[i]->energyIconImageView->setImage(Image::namedUncached(kEnergyPictures[i]));
        tiles[i]->updateData(rows[i]);
        holders[i]->addSubview(tiles[i]->view);
    }
    // Writes the first amount; the observer added below covers only later changes.
    updateGold();
    if (auto views = view())
        ViewManager::setCustomFontAndShadow(*views);
    if (auto player = server().user()) {
        NotificationCenter::defaultCenter().addObserver(player->getNotificationNameFromProperties("realCash#"), nullptr,
            this, [this](const Notification&) { updateGold(); });
    }
    if (m_title)
        m_title->setText(panelText(1, kLayoutName));
    if (m_description)
        m_description->setText(panelText(2, kLayoutName));
    if (m_buymore)
        m_buymore->setText(panelText(3, kLayoutName));
}

void NotEnoughEnergyPopUp::updateGold()
{
    auto player = server().user();
    // Without a player the amount reads 0. The label text is joined with one space, so 25 gold
    // gives the text followed by " 25".
    if (haveGoldText)
        haveGoldText->setText(panelText(4, kLayoutName) + " " + std::to_string(player ? player->realCash() : 0));
}

void NotEnoughEnergyPopUp::closeButtonPressed()
{
    playSound(sounds::kClosePopup);
    close();
}

} // namespace tessaly
