/*
 * Runs the request popup: it ties the layout to its handlers, keeps the send button in step with
 * the two grids and passes requests to the material manager. The grids are made by initSubviews,
 * either during initWithDict or when the answer to the probe arrives, so the handlers must cope
 * with null grid pointers until then. Answers come back only as the manager's kMaterialGiftSent
 * notification. A waiting overlay covers the popup from each request to its answer.
 */
#include "garden/hud/MaterialGiftPopup.h"

#include "foundation/StringUtils.h"
#include "garden/hud/MaterialGiftsView.h"
#include "garden/hud/MaterialManager.h"
#include "garden/hud/MaterialTileData.h"
#include "garden/hud/MaterialTileView.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/texts/UITextManager.h"
#include "server/vo/DecorationVO.h"
#include "shell/ViewManager.h"
#include "social/AllNeighborsView.h"
#include "social/NeighborTileView.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace tessaly {

namespace {

// A missing text shows its own key instead of leaving the control blank.
std::string giftPopupText(const char* key)
{
    return UITextManager::getUITextByKey(key, MaterialGiftPopup::kTextClass).value_or(key);
}

Value textList(const std::vector<std::string>& texts)
{
    Value list = Value::array();
    for (const auto& text : texts)
        list.append(text);
    return list;
}

} // namespace

MaterialGiftPopup::MaterialGiftPopup()
{
    outlet("sendGiftButton", sendGiftButton);
    outlet("headerText", headerText);
    outlet("allNeighBorsViewHolder", allNeighBorsViewHolder);
    outlet("materialGiftsHolder", materialGiftsHolder);
    outlet("m_backbtn", m_backbtn);
    action("sendGiftButtonTouched:", [this](Control&) { sendGiftButtonTouched(); });
    action("backPressed:", [this](Control&) { backPressed(); });
}

MaterialGiftPopup::~MaterialGiftPopup() = default;

bool MaterialGiftPopup::initWithDict(const Value& data)
{
    BasePanel::initWithDict(data);
    if (!loadLayout(kClassName))
        return false;
    view()->setFrame({ 0, 0, ViewManager::screenWidthPoints(), ViewManager::screenHeightPoints() });
    ViewManager::setCustomFont(*view());
    auto& center = NotificationCenter::defaultCenter();
    m_observers.push_back(center.observe(MaterialTileView::kSelectionChanged, nullptr, [this](const Notification& n) {
        // Observed before the grid is made, so the grid's own one-pick rule is applied here
        // first: a second tap on the picked material must not read as no material.
        const Value* object = n.userInfo.find("object");
        auto tapped = object ? object->recordAs<MaterialTileData>() : nullptr;
        if (tapped && materialGiftsView)
            materialGiftsView->materialGiftTileSelectionChanged(*tapped);
        updateSendButton();
    }));
    m_observers.push_back(center.observe(
        NeighborTileView::kSelectedNotification, nullptr, [this](const Notification&) { updateSendButton(); }));
    m_observers.push_back(center.observe(MaterialManager::kMaterialGiftSent, nullptr,
        [this](const Notification& n) { notificationMaterialGiftSent(n.userInfo); }));
    // Nothing can be picked yet; updateSendButton enables the button once both grids have a pick.
    sendGiftButton->setEnabled(false);
    sendGiftButton->setExclusiveTouch(true);

    // The material manager is the garden session's, made on first ask by its accessor.
    auto manager = MaterialManager::sharedInstance();
    if (manager->isNeighborlistForMaterialRequested()) {
        initSubviews();
    } else {
        // Stands in when there is no askable material, or the first one has no did, so that the
        // probe still names a material.
        std::string material = kNoAskableMaterial;
        auto game = server().model<GameModel>();
        if (game && !game->askableMaterialArray().empty() && game->askableMaterialArray().front()->did)
            material = *game->askableMaterialArray().front()->did;
        // Covered first: a call that fails at once must find its overlay to take away.
        addWaitingOverlay();
        manager->sendMaterialGifts(Value::array({ material }), Value::array({ kProbeUser }));
    }
    m_backbtn->setTitle(panelText(1, kClassName));
    return true;
}

// Needs the loaded layout, because it fills the holders, and the manager's record of neighbours
// already asked, because that set is handed to the neighbour grid when it is made.
void MaterialGiftPopup::initSubviews()
{
    const bool pad = ProgramSettings::isPadDevice();
    const double width = pad ? 430 : 488;
    std::set<std::string> asked;
    for (const auto& [id, ignored] : MaterialManager::sharedInstance()->alreadyRequestedNeighborDic())
        asked.insert(id);
    allNeighborsView = std::make_shared<AllNeighborsView>(server().handle());
    if (allNeighborsView->initForView(AllNeighborsView::kMaterialMode, std::move(asked))) {
        allNeighborsView->view()->setFrame({ 0, 0, width, 530 });
        allNeighBorsViewHolder->addSubview(allNeighborsView->view());
    }
    materialGiftsView = std::make_shared<MaterialGiftsView>(server().handle());
    if (materialGiftsView->init()) {
        materialGiftsView->view()->setFrame({ 0, 0, width, 550 });
        materialGiftsHolder->addSubview(materialGiftsView->view());
    }
    // The holders sit either side of the middle of the screen, as wide as their grids.
    const double middle = view()->frame().size.width / 2;
    Rect materials = materialGiftsHolder->frame();
    // On a pad with a view 1024 wide, the middle is 512 and the grids are 430 wide: materials run
    // from 62 to 492 and neighbours from 532 to 962, which leaves 40 between them. Only x and
    // width change; the layout's y and height stay.
    materialGiftsHolder->setFrame({ middle - 20 - width, materials.origin.y, width, materials.size.height });
    Rect neighbours = allNeighBorsViewHolder->frame();
    allNeighBorsViewHolder->setFrame({ middle + 20, neighbours.origin.y, width, neighbours.size.height });
    headerText->setText(giftPopupText("headerText"));
    sendGiftButton->setTitle(giftPopupText("requestButtonText"));
}

// A request needs a material and a neighbour. A grid not made yet counts as having no pick, so
// this can run at any time after the layout is loaded.
void MaterialGiftPopup::updateSendButton()
{
    const bool material = materialGiftsView && !materialGiftsView->getSelectedMaterialGifts().empty();
    const bool neighbour = allNeighborsView && !allNeighborsView->getSelectedArray().empty();
    sendGiftButton->setEnabled(material && neighbour);
}

void MaterialGiftPopup::sendGiftButtonTouched()
{
    if (!materialGiftsView || !allNeighborsView)
        return;
    playSound(sounds::kButtonClickYes);
    const Value materials = textList(materialGiftsView->getSelectedMaterialGifts());
    const Value users = textList(allNeighborsView->getSelectedArray());
    // Blocks a second send while this one is under way. The button stays disabled until a
    // selection notification runs updateSendButton again.
    sendGiftButton->setEnabled(false);
    addWaitingOverlay();
    MaterialManager::sharedInstance()->sendMaterialGifts(materials, users);
}

void MaterialGiftPopup::backPressed()
{
    // Keeps the popup alive until this method returns, even if close() drops the last other
    // reference to it.
    auto self = shared_from_this();
    close();
}

// Handles the answers to the probe and to real requests alike. A failed answer leaves the grids
// and their picks untouched and only uncovers the popup.
void MaterialGiftPopup::notificationMaterialGiftSent(const Value& userInfo)
{
    const Value* success = userInfo.find("is_success");
    if (success && boolValueOf(*success)) {
        // The manager posts this notification before it sets its flag, so a flag that is still
        // false marks the answer to the probe. On later answers it is true.
        const bool probe = !MaterialManager::sharedInstance()->isNeighborlistForMaterialRequested();
        if (probe && !materialGiftsView)
            initSubviews();
        const Value* reply = userInfo.find("response_object");
        const Value* payload = reply ? reply->find("payload") : nullptr;
        if (allNeighborsView) {
            // No payload is passed on as nullopt, while a payload without an "already_requested"
            // list becomes an empty list. The neighbour grid is thus told "no answer" and "nobody"
            // as two different things.
            if (!payload || payload->isNullish()) {
                allNeighborsView->setGiftSentToUsers(std::nullopt);
            } else {
                std::vector<std::string> asked;
                if (const Value* list = payload->find("already_requested"); list && list->isArray()) {
                    for (const Value& id : list->items())
                        asked.push_back(stringValueOf(id));
                }
                allNeighborsView->setGiftSentToUsers(asked);
            }
        }
        if (materialGiftsView) {
            // Rebuilds the material records, which drops the pick just sent. The gift set from
            // outside is therefore applied after this call, and only for the probe; with no such
            // gift, setSelectedGift returns at once.
            materialGiftsView->configureAllGifts();
            if (probe)
                materialGiftsView->setSelectedGift(preSelectedGift);
        }
    }
    // Runs after failures too, or the popup would stay covered.
    removeWaitingOverlay();
}

void MaterialGiftPopup::addWaitingOverlay()
{
    auto views = viewManager();
    if (!views || !view())
        return;
    // The top 50 points stay uncovered: over a view 768 high, the overlay starts at 50 and is 718
    // high.
    const Rect frame = view()->frame();
    views->addOverlayViewWithRect(
        { 0, kOverlayTop, frame.size.width, frame.size.height - kOverlayTop }, *view(), kWaitingOverlayTag);
}

bool MaterialGiftPopup::hasWaitingOverlay()
{
    auto own = view();
    View* overlay = own ? own->viewWithTag(kWaitingOverlayTag) : nullptr;
    // A match on the popup's own view is not an overlay.
    return overlay && overlay != own.get();
}

void MaterialGiftPopup::removeWaitingOverlay()
{
    auto own = view();
    // Loops so that several overlays under the same tag all go. The test against the popup's own
    // view ends the loop before it could remove the popup itself.
    while (own) {
        View* overlay = own->viewWithTag(kWaitingOverlayTag);
        if (!overlay || overlay == own.get())
            break;
        overlay->removeFromSuperview();
    }
}

} // namespace tessaly
