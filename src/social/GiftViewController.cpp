/*
 * Builds the gift tab and carries a send from the choice of tiles to the server's answer. Tile
 * notifications switch the send button on once a gift and at least one neighbour are chosen, and a
 * touch executes the send action with this controller as its delegate. The flag m_sendAnswered
 * ties the touch to the two answer handlers, which may run before execute returns. Either answer
 * lifts the overlay and leaves the button off; a completed send also updates both child views and
 * opens a popup.
 */
#include "social/GiftViewController.h"

#include "audio/SoundNames.h"
#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/texts/UITextManager.h"
#include "shell/LayoutRoot.h"
#include "shell/ViewManager.h"
#include "social/AllNeighborsView.h"
#include "social/AvailableGiftsView.h"
#include "social/GiftActions.h"
#include "social/GiftManager.h"
#include "social/GiftTileView.h"
#include "social/GiftVO.h"
#include "social/NeighborTileView.h"
#include "ui/Button.h"
#include "ui/LayoutLoader.h"
#include "ui/View.h"

namespace tessaly {

namespace {

// Wraps the ids as an array value in their given order; no ids give an empty array, not a null
// value.
Value userIdList(const std::vector<std::string>& ids)
{
    Value list = Value::array();
    for (const auto& id : ids)
        list.append(Value(id));
    return list;
}

} // namespace

GiftViewController::GiftViewController(std::weak_ptr<ViewManager> views)
    : m_views(std::move(views))
{
    // Registered in the constructor because loadView passes this controller to the layout loader
    // and uses the holders and the button right afterwards.
    outlet("allNeighBorsViewHolder", allNeighBorsViewHolder);
    outlet("allGiftsHolder", allGiftsHolder);
    outlet("sendGiftButton", sendGiftButton);
    action("sendGiftButtonTouched:", [this](Control&) { sendGiftButtonTouched(); });
}

GiftViewController::~GiftViewController() = default;

void GiftViewController::loadView()
{
    auto root = loadLayoutRoot(kLayoutName, *this);
    // Without a layout the tab becomes an empty view. Returning here also leaves the observers
    // unset, so no tile notification reaches a sendGiftButton that was not connected.
    if (!root) {
        setView(std::make_shared<View>(Rect { 0, kTop, ViewManager::screenWidthPoints(), kHeight }));
        return;
    }
    // The layout's width on every device: off the iPad the social popup stands it in its middle.
    root->setFrame({ 0, kTop, root->frame().size.width, kHeight });
    setView(root);
    ViewManager::setCustomFontAndShadow(*root);
    const bool pad = ProgramSettings::isPadDevice();
    const double width = pad ? 430 : 488;
    allNeighborsView = std::make_shared<AllNeighborsView>(ViewManager::serverOf(m_views).handle());
    if (allNeighborsView->initForView(AllNeighborsView::kGiftMode)) {
        allNeighborsView->view()->setFrame({ 0, 0, width, 530 });
        allNeighBorsViewHolder->addSubview(allNeighborsView->view());
    }
    availableGiftsView = std::make_shared<AvailableGiftsView>(m_views);
    if (availableGiftsView->init()) {
        availableGiftsView->view()->setFrame({ 0, 0, width, 545 });
        allGiftsHolder->addSubview(availableGiftsView->view());
    }
    auto& centre = NotificationCenter::defaultCenter();
    // Both handlers hold a bare this, so the observations must not outlast the controller; their
    // tokens are kept as members.
    m_giftObserver = centre.observe(
        GiftTileView::kSelectedNotification, nullptr, [this](const Notification&) { giftTileSelectionChanged(); });
    m_neighborObserver = centre.observe(NeighborTileView::kSelectedNotification, nullptr,
        [this](const Notification&) { neighborTileSelectionChanged(); });
    sendGiftButton->setExclusiveTouch(true);
    sendGiftButton->setEnabled(false);
    sendGiftButton->setTitle(UITextManager::getPanelTextByKey("1", kLayoutName).value_or(""));
}

void GiftViewController::giftTileSelectionChanged()
{
    // This handler only switches the button on. The notification stands for a chosen gift, so a
    // neighbour is the one thing left to check; with none chosen the button stays as it was.
    if (allNeighborsView && !allNeighborsView->getSelectedArray().empty())
        sendGiftButton->setEnabled(true);
}

void GiftViewController::neighborTileSelectionChanged()
{
    // Without a gift the button is left alone. With one it follows the neighbours both ways: going
    // from none to one chosen enables it, and going back to none disables it.
    if (!availableGiftsView || !availableGiftsView->getSelectedGift() || !allNeighborsView)
        return;
    sendGiftButton->setEnabled(!allNeighborsView->getSelectedArray().empty());
}

void GiftViewController::sendGiftButtonTouched()
{
    TRACE_SCOPE(kTraceInfo, "Send Button Clicked");
    if (auto views = m_views.lock(); views && views->hooks().playSound)
        views->hooks().playSound(sounds::kButtonClickYes);
    auto gift = availableGiftsView ? availableGiftsView->getSelectedGift() : nullptr;
    if (!gift || !allNeighborsView)
        return;
    // Cleared before execute, since the answer can come inside that call. Clearing it afterwards
    // would wipe the answer's mark, and the tab would be covered after the removal had already
    // run.
    m_sendAnswered = false;
    ViewManager::serverOf(m_views).actions()->execute<SendGiftAction>(kSendActionId, delegateSelf(),
        { .neighbours = userIdList(allNeighborsView->getSelectedArray()), .gift = gift->wrapped() });
    TRACE_LINE(kTraceInfo, "Gift send send");
    sendGiftButton->setEnabled(false);
    // The answer may already have come: cover the tab only while the send is out.
    if (m_sendAnswered)
        return;
    // The action id goes along with the overlay because removeBusyOverlay looks it up by that same
    // number as a tag.
    if (auto views = m_views.lock())
        views->addOverlayViewWithRect(
            Rect(0, 0, view()->frame().size.width, view()->frame().size.height), *view(), kSendActionId);
}

std::weak_ptr<ActionManagerDelegate> GiftViewController::delegateSelf()
{
    // Needs the controller to be owned by a shared_ptr. What is handed out is weak, so this
    // pointer alone does not keep a closed tab alive.
    return std::static_pointer_cast<GiftViewController>(shared_from_this());
}

void GiftViewController::removeBusyOverlay()
{
    if (!view())
        return;
    // The tag search may yield the tab's own view, which must stay in place, so only a different
    // view is removed.
    if (View* overlay = view()->viewWithTag(kSendActionId); overlay && overlay != view().get())
        overlay->removeFromSuperview();
}

void GiftViewController::executionCompletedWithActionId(int actionId, const Value& object)
{
    if (actionId != kSendActionId)
        return;
    // Holds the controller until the end of the method, even if one of the calls below drops the
    // last other reference to it.
    auto keep = shared_from_this();
    m_sendAnswered = true;
    GiftStamps::record(object);
    std::vector<std::string> receivers;
    // The payload's key is spelled "recievers" and has to be read that way. A missing list, or one
    // of another shape, leaves receivers empty; the steps after it still run, popup included.
    const Value* payload = object.isKeyed() ? object.find("payload") : nullptr;
    const Value* list = payload && payload->isKeyed() ? payload->find("recievers") : nullptr;
    if (list && (list->isArray() || list->isVector()))
        for (const Value& receiver : list->items())
            receivers.push_back(stringValueOf(receiver));
    if (allNeighborsView)
        allNeighborsView->setGiftSentToUsers(receivers);
    if (availableGiftsView)
        availableGiftsView->configureAllGifts();
    sendGiftButton->setEnabled(false);
    removeBusyOverlay();
    if (auto views = m_views.lock()) {
        views->showPopup(names::kGiftSentPopup, nullptr,
            Value::dictionary({ { "title", UITextManager::getPanelTextByKey("3", names::kGiftSentPopup).value_or("") },
                { "desc", UITextManager::getPanelTextByKey("4", names::kGiftSentPopup).value_or("") } }));
    }
}

// Answers true only for the send action. The button stays off after a failure until a tile
// selection enables it again, and the chosen gift and neighbours are not touched here.
bool GiftViewController::executionFailedWithActionId(int actionId, const Value&)
{
    if (actionId != kSendActionId)
        return false;
    m_sendAnswered = true;
    removeBusyOverlay();
    sendGiftButton->setEnabled(false);
    return true;
}

} // namespace tessaly
