/*
 * Opens the shortage popups, the inventory popup and the popover on the fixture's manager and
 * checks their texts, pictures, buttons and touches. Wording is checked by tables: each row holds
 * the input and the expected texts, and one test body runs for each row. Popup buttons are pressed
 * by sending their control event directly, while the popover tests tap the window, so that the
 * catcher view takes part in deciding who gets the touch.
 */
#include "PopupFixture.h"

#include "server/vo/DecorationVO.h"
#include "shell/SharedNames.h"
#include "shell/popups/CustomPopoverController.h"
#include "shell/popups/NotEnoughGoldSilverPopUp.h"
#include "shell/popups/NotEnoughNeighborPopUp.h"
#include "shell/popups/SentToInventory.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/SyntheticTouches.h"

namespace tessaly::test {
namespace {

// type is what the popup reports once open, kept apart from args because the two can differ: the
// NoType row passes no type and expects 1.
struct ShortageCase {
    const char* label;
    NotEnoughGoldSilverPopUp::Args args;
    int type;
    const char* header;
    const char* description;
    const char* getMore;
    const char* picture;
};

// GoogleTest finds this by argument-dependent lookup and prints the label in failure messages
// instead of the bytes of the struct.
void PrintTo(const ShortageCase& c, std::ostream* os)
{
    *os << c.label;
}

class ShortagePopup : public PopupFixture, public ::testing::WithParamInterface<ShortageCase> { };

TEST_P(ShortagePopup, ShowsTheWordingAndPictureOfItsCurrency)
{
    const ShortageCase& c = GetParam();
    auto popup = manager->show<NotEnoughGoldSilverPopUp>(c.args);
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->type(), c.type);
    EXPECT_EQ(popup->headerText->text(), c.header);
    EXPECT_EQ(popup->descriptionText->text(), c.description);
    EXPECT_EQ(popup->getMoreButton->titleForState(ControlStateNormal), c.getMore);
    // The picture name comes from the wording table, not from the view. Making one side a
    // std::string compares the characters and not two addresses.
    EXPECT_EQ(NotEnoughGoldSilverPopUp::wordingFor(c.type).picture, std::string(c.picture));
    EXPECT_EQ(popup->headerText->font().size(), 30); // an iPad's sizes
    EXPECT_EQ(popup->descriptionText->font().size(), 18);
}

// A type left out and a type of 0 are different inputs: without one the popup falls back to 1 and
// the gold wording, while 0 is kept as 0 and gets the silver wording, as any type without its own
// wording is expected to.
INSTANTIATE_TEST_SUITE_P(Types, ShortagePopup,
    ::testing::Values(
        ShortageCase { "Gold", { .type = NotEnoughGoldSilverPopUp::kGoldType }, 1, "NotEnoughGoldSilverPopUp.a1",
            "NotEnoughGoldSilverPopUp.a2", "NotEnoughGoldSilverPopUp.a3", "img_goldBars.png" },
        ShortageCase { "Silver", { .type = NotEnoughGoldSilverPopUp::kSilverType }, 4, "NotEnoughGoldSilverPopUp.a5",
            "NotEnoughGoldSilverPopUp.a6", "NotEnoughGoldSilverPopUp.a4", "coins.png" },
        ShortageCase { "NoType", {}, 1, "NotEnoughGoldSilverPopUp.a1", "NotEnoughGoldSilverPopUp.a2",
            "NotEnoughGoldSilverPopUp.a3", "img_goldBars.png" },
        ShortageCase { "AnyOtherType", { .type = 0 }, 0, "NotEnoughGoldSilverPopUp.a5", "NotEnoughGoldSilverPopUp.a6",
            "NotEnoughGoldSilverPopUp.a4", "coins.png" }),
    [](const auto& info) { return std::string(info.param.label); });

using ShortageTest = PopupFixture;

TEST_F(ShortageTest, GetMoreOpensTheStoreOnTheCurrencyAndCloses)
{
    // A probe registered under the store's name keeps the data it is opened with, so the type
    // handed over can be read below.
    manager->registerPopupClass(names::kMonetizationView, [] { return std::make_shared<ProbePanel>(); });
    manager->show<NotEnoughGoldSilverPopUp>({ .type = NotEnoughGoldSilverPopUp::kSilverType });
    auto popup = std::dynamic_pointer_cast<NotEnoughGoldSilverPopUp>(
        manager->getPopupIfOpen(NotEnoughGoldSilverPopUp::kClassName));
    // The handler closes the popup while its own button is still sending the event; the local
    // pointer keeps both alive until the call returns.
    popup->getMoreButton->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(manager->isPopupVisible(NotEnoughGoldSilverPopUp::kClassName), nullptr);
    auto store = std::dynamic_pointer_cast<ProbePanel>(manager->getPopupIfOpen(names::kMonetizationView));
    ASSERT_TRUE(store);
    EXPECT_EQ(store->data["type"].asInt(), 4);
}

TEST_F(ShortageTest, TheNeighbourPopupShowsItsOwnTextsAndItsGetMoreOnlyLogs)
{
    // No feature opens it, so the game registers it under no name.
    manager->registerPopupClass(
        NotEnoughNeighborPopUp::kClassName, [] { return std::make_shared<NotEnoughNeighborPopUp>(); });
    // The two texts passed in are ignored: the checks below expect the popup's own wording, not x
    // and y.
    auto popup
        = std::dynamic_pointer_cast<NotEnoughNeighborPopUp>(manager->showPopup(NotEnoughNeighborPopUp::kClassName,
            nullptr, Value::dictionary({ { "headerText", "x" }, { "descriptionText", "y" } })));
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->headerText->text(), "NotEnoughNeighborPopUp.a1");
    EXPECT_EQ(popup->descriptionText->text(), "NotEnoughNeighborPopUp.a2");
    EXPECT_EQ(popup->getMoreButton->titleForState(ControlStateNormal), "NotEnoughNeighborPopUp.a3");
    popup->getMoreButton->sendActionsForControlEvents(ControlEventTouchUpInside);
    // Unlike in the gold and silver popup, Get More leaves this one open, and only the close
    // button takes it away.
    EXPECT_TRUE(manager->isPopupVisible(NotEnoughNeighborPopUp::kClassName));
    popup->closeButton->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_FALSE(manager->isPopupVisible(NotEnoughNeighborPopUp::kClassName));
}

struct InventoryCase {
    const char* label;
    // A Value rather than a bool, so that a row can also say the flag is absent: null leaves the
    // key out of the data.
    Value isDailyBonus;
    const char* title;
    const char* message;
};

void PrintTo(const InventoryCase& c, std::ostream* os)
{
    *os << c.label;
}

class InventoryPopup : public PopupFixture, public ::testing::WithParamInterface<InventoryCase> { };

TEST_P(InventoryPopup, ChoosesTheWordingAndStreamsTheItemsPicture)
{
    const InventoryCase& c = GetParam();
    std::vector<std::string> streamed;
    // Starts from a copy of the hooks already set and changes one, so the fixture's sound and page
    // recorders stay in place.
    auto hooks = manager->hooks();
    hooks.streamToImageView = [&](const std::string& url, std::shared_ptr<ImageView>) { streamed.push_back(url); };
    manager->setHooks(hooks);
    auto decoration = std::make_shared<DecorationVO>();
    decoration->name = "pagoda";
    decoration->image_path = "Pagoda_01";
    // The popup gets the decoration itself inside the Value. The picture's address is built from
    // image_path and not from name: Pagoda_01 becomes Buildings/Pagoda_01/thumb.png.
    Value data = Value::dictionary({ { "decoration", Value::object("DecorationVO", {}, decoration) } });
    if (!c.isDailyBonus.isNull())
        data.set("isDailyBonus", c.isDailyBonus);
    auto popup
        = std::dynamic_pointer_cast<SentToInventory>(manager->showPopup(SentToInventory::kClassName, nullptr, data));
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->tileText->text(), c.title);
    EXPECT_EQ(popup->messageText->text(), c.message);
    EXPECT_EQ(popup->buttonOk->titleForState(ControlStateNormal), "SentToInventory.a3");
    EXPECT_EQ(streamed, std::vector<std::string> { "Buildings/Pagoda_01/thumb.png" });
    EXPECT_EQ(popup->panelName(), "SentToInventory");
}

// A missing flag must read as false, so the last two rows expect the same wording.
INSTANTIATE_TEST_SUITE_P(Wording, InventoryPopup,
    ::testing::Values(InventoryCase { "DailyBonus", Value(true), "DailyBonusCompletePopup.mystery",
                          "DailyBonusCompletePopup.congrats" },
        InventoryCase { "Featured", Value(false), "NewspaperPopup.featured_item_buy_title",
            "NewspaperPopup.featured_item_buy_desc" },
        InventoryCase {
            "NoFlag", Value(), "NewspaperPopup.featured_item_buy_title", "NewspaperPopup.featured_item_buy_desc" }),
    [](const auto& info) { return std::string(info.param.label); });

using PopoverTest = PopupFixture;

TEST_F(PopoverTest, ATouchOnThePanelKeepsItAndATouchElsewhereDismissesItAndStops)
{
    int gardenTaps = 0;
    // The button fills the whole layer, so any tap the popover lets through would be counted.
    auto garden = std::make_shared<Button>(Rect { 0, 0, 1024, 768 });
    garden->addTarget([&](Control&) { ++gardenTaps; }, ControlEventTouchUpInside);
    manager->isoLayer()->addSubview(garden);

    int panelTaps = 0;
    auto panel = std::make_shared<ViewController>();
    auto panelButton = std::make_shared<Button>(Rect { 400, 300, 200, 100 });
    panelButton->addTarget([&](Control&) { ++panelTaps; }, ControlEventTouchUpInside);
    panel->setView(panelButton);
    manager->showPopover(panel, *manager->isoLayer());
    auto popover = manager->popoverController();
    ASSERT_TRUE(popover->isPopoverVisible());
    // The catcher is a view over the whole layer that takes the touches falling outside the panel.
    // Its tag lets the test look for it again after the popover is dismissed.
    EXPECT_EQ(popover->touchableView()->tag(), CustomPopoverController::kCatcherTag);
    EXPECT_EQ(popover->touchableView()->frame(), (Rect { 0, 0, 1024, 768 }));

    SyntheticTouches touches(*window);
    // The panel spans 400 to 600 across and 300 to 400 down, so this point is inside it: the
    // panel's button hears the tap and the popover stays.
    touches.tap({ 500, 350 });
    EXPECT_EQ(panelTaps, 1);
    EXPECT_TRUE(popover->isPopoverVisible());

    // Outside the panel but on the garden button. The tap is used up by the dismissal, so
    // gardenTaps stays 0 and the same tap has to be made again to reach the garden.
    touches.tap({ 100, 100 });
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(gardenTaps, 0);
    EXPECT_EQ(manager->isoLayer()->viewWithTag(CustomPopoverController::kCatcherTag), nullptr);

    // Now the garden hears its touches again, and dismissing twice does nothing.
    touches.tap({ 100, 100 });
    EXPECT_EQ(gardenTaps, 1);
    popover->dismissPopover();
}

TEST_F(PopoverTest, PassThroughViewsReceiveTheirTouches)
{
    int taps = 0;
    auto through = std::make_shared<Button>(Rect { 0, 0, 100, 100 });
    through->addTarget([&](Control&) { ++taps; }, ControlEventTouchUpInside);
    manager->isoLayer()->addSubview(through);
    auto panel = std::make_shared<ViewController>();
    panel->setView(std::make_shared<View>(Rect { 400, 300, 200, 100 }));
    manager->showPopover(panel, *manager->isoLayer());
    // The view is handed over as a raw pointer; the local variable and the layer keep it alive for
    // the length of the test.
    manager->popoverController()->touchableView()->setPassthroughViews({ through.get() });
    // This point is outside the panel and inside the button's 100 by 100, so without the
    // pass-through entry the catcher would take the tap.
    SyntheticTouches(*window).tap({ 50, 50 });
    EXPECT_EQ(taps, 1);
}

TEST_F(PopoverTest, AWideScreenCatcherCoversTheWholeScreen)
{
    // Changed after SetUp has built the manager, so the test also shows that the catcher's size
    // follows the setting in force when the popover opens: 1152 wide here, against 1024 on a pad.
    // TearDown restores the setting.
    ProgramSettings::setIsPadDevice(false);
    auto panel = std::make_shared<ViewController>();
    panel->setView(std::make_shared<View>(Rect { 0, 0, 10, 10 }));
    manager->showPopover(panel, *manager->isoLayer());
    EXPECT_EQ(manager->popoverController()->touchableView()->frame(), (Rect { 0, 0, 1152, 768 }));
}

} // namespace
} // namespace tessaly::test
