/*
 * Covers the popups around time crystals: the one that sells crystals and asks friends for them,
 * the progress notice of a locked scene, the expired notice and the tooltip. Popups are opened by
 * name through the view manager, and what they read, such as the price table, the running offers
 * or the host's quest count, has to be set before that. Purchases end in held shop calls that the
 * test answers itself, and requests to friends show up as strings in host->calls. The last test
 * repeats the layout checks on a phone, where popups of the scene's size must not be scaled.
 */
#include "OffersFixture.h"

#include "server/vo/MissionVO.h"
#include "shell/popups/NotEnoughGoldSilverPopUp.h"
#include "store/NeedMoreCrystalPopup.h"
#include "store/OfferSupport.h"
#include "store/TimeCrystalExpiredPopup.h"
#include "store/TimeCrystalLockedScenePopup.h"
#include "store/TimeCrystalToolTip.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly::test {
namespace {

// Builds one row of the price table. The popup shows quantity and cost, so tier(51, 8, 2, 5) reads
// "5 Crystals for 8"; currency 2 gives the gold icon, 1 the silver one, and other values leave the
// icon of the layout.
Value tier(int id, int cost, int currency, int quantity)
{
    return Value::object("CrystalCostVO",
        Dictionary { { "id", id }, { "cost", cost }, { "currency", currency }, { "quantity", quantity } });
}

class CrystalPopupTests : public OffersFixture {
protected:
    std::shared_ptr<NeedMoreCrystalPopup> openCrystals()
    {
        return std::dynamic_pointer_cast<NeedMoreCrystalPopup>(
            m_views->showPopup(NeedMoreCrystalPopup::kClassName, nullptr, Value()));
    }
    // The mission travels as the record inside a MissionVO value, so the popup can hold the same
    // object; the progress test compares the pointers.
    std::shared_ptr<TimeCrystalLockedScenePopup> openLocked(const std::shared_ptr<MissionVO>& locked)
    {
        return std::dynamic_pointer_cast<TimeCrystalLockedScenePopup>(
            m_views->showPopup(TimeCrystalLockedScenePopup::kClassName, nullptr,
                Value::dictionary({ { "mission", Value::object("MissionVO", {}, locked) } })));
    }
    // A crystal offer running (or ended) decides the ask-friends button.
    void crystalChapterRunning(bool running)
    {
        // The end times are absolute seconds of server time, not seconds left. 200000 counts as
        // running and 10 as ended as long as the game's clock stands between the two.
        hogModel()->setM_timeCrystals(std::vector { crystalOffer(30, running ? 200000 : 10) });
    }
};

TEST_F(CrystalPopupTests, PriceTablesShowTheirTiers)
{
    struct Case {
        std::string name;
        std::vector<Value> rows;
        std::vector<std::string> titles, icons;
    };
    // The cases walk from no rows to one more than the popup can show. In the row with currency 0
    // the expected gold icon comes from the layout, not from the row, and the fourth row of the
    // last case must vanish without disturbing the first three.
    const Case cases[] = {
        { "empty table", {}, {}, {} },
        { "one gold row", { tier(51, 8, 2, 5) }, { "5 Crystals for 8" }, { "icon_gold.png" } },
        { "two rows, the second silver", { tier(51, 8, 2, 5), tier(52, 16, 1, 10) },
            { "5 Crystals for 8", "10 Crystals for 16" }, { "icon_gold.png", "icon_silver.png" } },
        { "an unknown currency keeps the laid-out icon", { tier(51, 8, 2, 5), tier(52, 9, 2, 6), tier(53, 7, 0, 4) },
            { "5 Crystals for 8", "6 Crystals for 9", "4 Crystals for 7" },
            { "icon_gold.png", "icon_gold.png", "icon_gold.png" } },
        { "rows past the third are never shown",
            { tier(51, 8, 2, 5), tier(52, 16, 2, 10), tier(53, 24, 1, 15), tier(54, 30, 2, 20) },
            { "5 Crystals for 8", "10 Crystals for 16", "15 Crystals for 24" },
            { "icon_gold.png", "icon_gold.png", "icon_silver.png" } },
    };
    crystalChapterRunning(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game()->m_timeCrystalCost = Value::array(c.rows);
        auto popup = openCrystals();
        ASSERT_NE(popup, nullptr);
        // Button, crystal picture and currency icon of a tier appear and disappear together. For
        // hidden tiers the loop goes on without looking at titles or icons, as the case has no
        // expected values for them.
        for (std::size_t i = 0; i < NeedMoreCrystalPopup::kTiers; ++i) {
            const bool shown = i < c.titles.size();
            EXPECT_EQ(!popup->btnTier[i]->isHidden(), shown) << i;
            EXPECT_EQ(!popup->tierCrystal[i]->isHidden(), shown) << i;
            EXPECT_EQ(!popup->tierGold[i]->isHidden(), shown) << i;
            if (!shown)
                continue;
            EXPECT_EQ(popup->btnTier[i]->titleForState(ControlStateNormal), c.titles[i]);
            EXPECT_EQ(popup->btnTier[i]->titleForState(ControlStateHighlighted), c.titles[i]);
            ASSERT_NE(popup->tierGold[i]->image(), nullptr);
            EXPECT_EQ(popup->tierGold[i]->image()->name(), c.icons[i]);
        }
        for (int tag = 101; tag <= 106; ++tag)
            EXPECT_NE(dynamic_cast<Label*>(popup->view()->viewWithTag(tag)), nullptr) << tag;
        EXPECT_EQ(dynamic_cast<Label*>(popup->view()->viewWithTag(101))->text(), "title");
        // Asking friends is possible here only because a crystal chapter was set running before
        // the popups were opened.
        EXPECT_TRUE(popup->btnRequestFriends->isEnabled());
        popup->btnClosePressed();
    }
}

TEST_F(CrystalPopupTests, ATierIsBoughtWithGoldWhateverItsIcon)
{
    struct Case {
        std::string name;
        Value row;
        int gold;
        bool sent;
    };
    // The cost is compared with gold in all four cases. The silver tier costs 24: with 23 gold it
    // is refused although the user holds 100000 silver, and with 24 gold it goes through.
    const Case cases[] = {
        { "gold tier", tier(51, 8, 2, 5), 8, true },
        { "gold short", tier(51, 8, 2, 5), 7, false },
        { "a silver tier is still compared with the gold", tier(53, 24, 1, 15), 23, false },
        { "a silver tier paid when the gold is there", tier(53, 24, 1, 15), 24, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeldAction::started().clear();
        RecordedPanel::opened().clear();
        game()->m_timeCrystalCost = Value::array({ c.row });
        user()->setRealCash(c.gold);
        // Plenty of silver is held on purpose, so a refusal can come only from the gold.
        user()->setIngameCash(100000);
        auto popup = openCrystals();
        popup->sendTCBuyCall(0);
        if (!c.sent) {
            EXPECT_TRUE(shopCalls().empty());
            EXPECT_TRUE(RecordedPanel::opened().empty());
            auto shortage = std::dynamic_pointer_cast<NotEnoughGoldSilverPopUp>(
                m_views->getPopupIfOpen(NotEnoughGoldSilverPopUp::kClassName));
            ASSERT_NE(shortage, nullptr);
            EXPECT_EQ(shortage->type(), NotEnoughGoldSilverPopUp::kGoldType);
            m_views->closePopup(NotEnoughGoldSilverPopUp::kClassName);
            EXPECT_FALSE(overlay(NeedMoreCrystalPopup::kOverlayTag));
        } else {
            ASSERT_EQ(shopCalls().size(), 1u);
            const Value sent = shopCalls()[0];
            EXPECT_EQ(sent["kind"].asString(), "3");
            EXPECT_EQ(sent["itemId"].asString(), std::to_string(c.row["id"].asInt()));
            EXPECT_EQ(sent["qty"].asString(), "1");
            // Exactly three entries are sent: a crystal tier, unlike a chapter, names no source.
            EXPECT_EQ(sent.entries().size(), 3u);
            EXPECT_EQ(lastShopCall()->actionId(), NeedMoreCrystalPopup::kActionId);
            EXPECT_TRUE(overlay(NeedMoreCrystalPopup::kOverlayTag));
            // The reply is given so that the overlay is taken away before the popup closes and the
            // next case begins.
            lastShopCall()->success(Value::dictionary({}));
        }
        popup->btnClosePressed();
    }
}

TEST_F(CrystalPopupTests, EitherAnswerTakesTheOverlayAwayAndThePopupStays)
{
    game()->m_timeCrystalCost = Value::array({ tier(51, 8, 2, 5) });
    for (const bool succeeds : { true, false }) {
        SCOPED_TRACE(succeeds ? "completed" : "failed");
        HeldAction::started().clear();
        auto popup = openCrystals();
        popup->sendTCBuyCall(0);
        ASSERT_TRUE(overlay(NeedMoreCrystalPopup::kOverlayTag));
        // Another action's failure is claimed and leaves the overlay.
        EXPECT_TRUE(popup->executionFailedWithActionId(7, Value()));
        popup->executionCompletedWithActionId(7, Value());
        EXPECT_TRUE(overlay(NeedMoreCrystalPopup::kOverlayTag));
        if (succeeds)
            lastShopCall()->success(Value::dictionary({}));
        else
            EXPECT_TRUE(lastShopCall()->fail(Value::dictionary({})));
        EXPECT_FALSE(overlay(NeedMoreCrystalPopup::kOverlayTag));
        // Neither answer closes or replaces the popup: the one found open is the same object that
        // sent the call.
        EXPECT_EQ(m_views->getPopupIfOpen(NeedMoreCrystalPopup::kClassName), popup);
        popup->btnClosePressed();
    }
}

TEST_F(CrystalPopupTests, AskingFriendsFindsTheCrystalMaterial)
{
    struct Case {
        std::string name;
        bool held, listKnown;
        std::string call;
    };
    // The material is looked up in the held crystals first and, when there are none, in the
    // definitions; both ways lead to 1604. Whether the neighbour list is known decides only
    // between selecting the material at once and preselecting it.
    const Case cases[] = {
        { "held crystals, list known", true, true, "select material 1604" },
        { "held crystals, list not yet known", true, false, "preselect material 1604" },
        { "no crystals: the kind 11 definition", false, true, "select material 1604" },
        { "no crystals, list not yet known", false, false, "preselect material 1604" },
    };
    crystalChapterRunning(true);
    // The definition is needed for the cases without crystals, which have no held item to take the
    // material from.
    defineCrystal();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.held)
            holdCrystals(2);
        else
            game()->updateNonplaceableInventory({});
        // The earlier cases left two crystals in the inventory. It is emptied here, or the lookup
        // through the definition would never be reached.
        host->calls.clear();
        host->neighbourListKnown = c.listKnown;
        auto popup = openCrystals();
        popup->btnRequestFriendsPressed();
        // The order matters: the material popup has to be asked for before a material is selected
        // in it.
        EXPECT_EQ(host->calls, (std::vector<std::string> { "materialPopup", c.call }));
        EXPECT_EQ(m_views->getPopupIfOpen(NeedMoreCrystalPopup::kClassName), popup);
        popup->btnClosePressed();
    }
}

TEST_F(CrystalPopupTests, AllCrystalChaptersEndedDisableAskingFriends)
{
    // The only crystal offer has ended, and it is set before opening because the button's state is
    // read from the popup just after it opens.
    crystalChapterRunning(false);
    auto popup = openCrystals();
    EXPECT_FALSE(popup->btnRequestFriends->isEnabled());
}

TEST_F(CrystalPopupTests, LockedSceneProgress)
{
    struct Case {
        int required, remaining;
        std::string progress;
        double width; // of the laid-out 400
    };
    // Progress counts the finished quests, required minus remaining: 4 required with 3 remaining
    // gives "1/4" and a quarter of 400, which is 100. With 0 required there is no ratio to take,
    // and the bar is 5 wide instead.
    const Case cases[] = {
        { 2, 1, "1/2", 200 },
        { 2, 0, "2/2", 400 },
        { 0, 0, "0/0", 5 },
        { 4, 3, "1/4", 100 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.required) + " required, " + std::to_string(c.remaining) + " remaining");
        auto locked = makeMission("1301", "mission_clock_tower", "clock_tower");
        locked->m_numQuestRequired = c.required;
        // The two numbers come from different places, the required one from the mission and the
        // remaining one from the host, and both must be in place before the popup opens.
        host->remainingQuests = c.remaining;
        auto popup = openLocked(locked);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->tcMission, locked);
        EXPECT_EQ(TimeCrystalLockedScenePopup::outOf(c.required, c.remaining), c.progress);
        EXPECT_DOUBLE_EQ(popup->imgQuestProgressFront->frame().size.width, c.width);
        // The bar may change only its width; its left edge stays on that of the background, so it
        // fills from the left.
        EXPECT_DOUBLE_EQ(popup->imgQuestProgressFront->frame().origin.x, popup->imgQuestProgressBG->frame().origin.x);
        popup->closeButtonPressed();
    }
}

TEST_F(CrystalPopupTests, LockedSceneTextsFillTheirPlaceholders)
{
    // The keys stand in for missing texts: the placeholders they lack leave them as they are,
    // and a description without "###" keeps the laid-out texts.
    auto locked = makeMission("1301", "mission_clock_tower", "clock_tower");
    locked->m_numQuestRequired = 2;
    host->remainingQuests = 1;
    auto popup = openLocked(locked);
    EXPECT_EQ(popup->lblHeaderText->text(), "title");
    EXPECT_EQ(popup->lblDescription1Text->text(), "完成任务即可解锁这个场景。");
    EXPECT_EQ(popup->lblDescription2Text->text(), "");
    // A null mission must leave the popup as it was: the earlier mission is kept rather than
    // cleared.
    popup->setDataForTCMission(nullptr); // nothing for no mission
    EXPECT_EQ(popup->tcMission, locked);
    // No feature opens the expired notice, so the game registers it under no name.
    m_views->registerPopupClass(
        TimeCrystalExpiredPopup::kClassName, [] { return std::make_shared<TimeCrystalExpiredPopup>(); });
    auto expired = std::dynamic_pointer_cast<TimeCrystalExpiredPopup>(
        m_views->showPopup(TimeCrystalExpiredPopup::kClassName, nullptr, Value()));
    ASSERT_NE(expired, nullptr);
    EXPECT_EQ(expired->lblHeaderText->text(), "title");
    EXPECT_EQ(expired->lblDescription1Text->text(), "description");
}

TEST_F(CrystalPopupTests, TheTooltipHangsOverTheAnchorAndOpensTheUpgrade)
{
    int pressed = 0;
    TimeCrystalToolTip tip([&] { ++pressed; });
    View layer(Rect { { 0, 0 }, { 1024, 768 } });
    tip.showPopoverAt({ 300, 200 }, layer);
    const Rect frame = tip.view()->frame();
    // The anchor is the middle of the tooltip's bottom edge: its centre lies at x 300 and its
    // lower edge at y 200, so the tooltip stands above the point it belongs to.
    EXPECT_DOUBLE_EQ(frame.origin.x + frame.size.width / 2, 300);
    EXPECT_DOUBLE_EQ(frame.origin.y + frame.size.height, 200);
    EXPECT_EQ(tip.view()->superview(), &layer);
    tip.tooltipPressed();
    EXPECT_EQ(pressed, 1);
    // Hiding takes the view out of the layer, while the tooltip object and its view live on and
    // can still be asked for their state.
    tip.hidePopUp();
    EXPECT_EQ(tip.view()->superview(), nullptr);
}

// Runs the same fixture with false, its phone setting, instead of the default used by the tests
// above.
class PhoneCrystalPopupTests : public OffersFixture {
protected:
    PhoneCrystalPopupTests()
        : OffersFixture(false)
    {
    }
};

// The phone's transform lifts a phone-sized layout (480 x 320) to the 1152-point scene; the game's
// crystal popups are laid out at the scene's own size, so on a phone they keep their size and stand
// inside the scene, where a finger reaches their buttons.
TEST_F(PhoneCrystalPopupTests, APhoneSizedLayoutIsMovedThenScaledAndASceneSizedOneKeepsItsSize)
{
    // The offsets centre the layout before it grows: (1152 - 480) / 2 = 336 and (768 - 320) / 2 =
    // 224. The scale is a hair under 2.4, so 480 points become 1151.9952 and stay just within the
    // scene's 1152.
    const AffineTransform lifted { OfferSupport::kPhoneScale, 0, 0, OfferSupport::kPhoneScale, 336, 224 };
    EXPECT_DOUBLE_EQ(OfferSupport::kPhoneScale, 2.39999);
    View phoneSized(Rect { 0, 0, 480, 320 });
    OfferSupport::applyPhoneTransform(phoneSized);
    EXPECT_EQ(phoneSized.transform(), lifted);
    for (const char* name : { NeedMoreCrystalPopup::kClassName, TimeCrystalLockedScenePopup::kClassName }) {
        SCOPED_TRACE(name);
        // The popups are opened without a mission or other data, because only their size and place
        // are checked here.
        auto popup = m_views->showPopup(name, nullptr, Value());
        ASSERT_NE(popup, nullptr);
        // An untouched identity transform shows that the phone scaling was not applied; at 2.39999
        // a layout already wider than 480 would reach past the scene's 1152 points.
        EXPECT_EQ(popup->view()->transform(), AffineTransform());
        const Rect frame = popup->view()->frame();
        EXPECT_GT(frame.size.width, 480);
        EXPECT_GE(frame.origin.x, 0);
        EXPECT_LE(frame.origin.x + frame.size.width, 1152);
        EXPECT_LE(frame.origin.y + frame.size.height, 768);
    }
}

} // namespace
} // namespace tessaly::test
