/*
 * Drives the gift tab as a player would: it opens a GiftViewController over a seeded catalogue,
 * taps tiles in the gift grid and the neighbour picker, and sends. The send call is held, so a
 * test can look at the busy state and then let the call fail or succeed. State is compared as
 * short strings, an id followed by marks, which makes a whole grid one comparison. Later tests use
 * AllNeighborsView and single tile views without the tab, to check filtering, preselection, reuse
 * and search. Sessions, the server clock and the temporary home are shared by all steps within one
 * test.
 */
#include "src/garden/materials/MaterialRequestFixture.h"

#include "foundation/ApplicationHome.h"
#include "foundation/PropertyList.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/texts/UITextManager.h"
#include "shell/basegrid/BaseGridCellView.h"
#include "social/AvailableGiftsView.h"
#include "social/GiftActions.h"
#include "social/GiftManager.h"
#include "social/GiftTileView.h"
#include "social/GiftVO.h"
#include "social/GiftViewController.h"
#include "social/SocialSession.h"
#include "support/TempHome.h"
#include "ui/Label.h"

namespace tessaly::test {
namespace {

// The gift tab over its real layouts: a level-3 player, the request fixture's three neighbours
// and a catalogue of four unlocked gifts (two sharing an id) and two locked ones (levels 3, 12).
class GiftTab : public MaterialRequestFixture {
protected:
    GiftTab()
    {
        m_social.emplace(SocialSession::Parts {});
        m_actions->registerAction(
            SendGiftAction::kClassName, [] { return std::make_shared<HeldAction>(SendGiftAction::kClassName); });
        BaseGridTileView::registry().add<GiftTileView>(GiftTileView::kClassName);
        // Each number is the XP at which a level starts, so 350, between 300 and 600, makes the
        // player level 3.
        setLevels({ 0, 100, 300, 600 });
        user()->setXp(350);
        // The day rule is measured against this clock; the picker test subtracts its stamp ages
        // from the same number.
        game()->setM_currentServerTime(1'000'000);
        auto gifts = GiftManager::sharedInstance();
        // Grid items follow the order of delivery: these four are items 0 to 3, and the two locked
        // gifts below are items 4 and 5. Items 2 and 3 are separate records with id 3.
        gifts->updateUnLockedGiftsData(Value::array(
            { gift(1, "Mystery Gift", 1), gift(2, "Energy +5", 1), gift(3, "灯笼", 1), gift(3, "灯笼二", 2) }));
        gifts->updateLockedGiftsData(Value::array({ gift(5, "石狮", 3), gift(6, "凉亭", 12) }));
    }
    ~GiftTab() override
    {
        // Both go in the destructor's body, while home still exists. Left to the order of
        // declaration, home would be removed before m_social, which is declared above it.
        tab.reset();
        m_social.reset();
    }
    // The gift manager's session, ending with the test.
    std::optional<SocialSession> m_social;

    static Value gift(int id, const char* title, int level)
    {
        return Value::object(GiftVO::kClassName,
            Dictionary({ { "title", title }, { "gift_id", Value::integer(id) },
                { "gift_unlock_level", Value::integer(level) }, { "image_url", "gift.png" } }));
    }
    // Builds a new tab, which replaces the one from an earlier call and so drops its choices.
    // view() is called for its effect alone: it sets up the grids and the button that the tests
    // then reach through tab.
    std::shared_ptr<GiftViewController> open()
    {
        tab = std::make_shared<GiftViewController>(m_views);
        tab->view();
        return tab;
    }
    // Lists the gift grid in order as id plus marks, "L" for locked and "*" for chosen: "6L" is
    // gift 6 locked, and "3*" is gift 3 chosen.
    std::vector<std::string> gifts() const
    {
        // Shown tiles settle their lock against the player's level.
        tab->availableGiftsView->tableView()->layoutIfNeeded();
        std::vector<std::string> out;
        for (const auto& tile : tab->availableGiftsView->allGiftsArray())
            out.push_back(
                std::to_string(tile->gift->gift_id) + (tile->isLocked ? "L" : "") + (tile->selected ? "*" : ""));
        return out;
    }
    // The shown tile view of grid item `item`.
    GiftTileView* giftTile(int item)
    {
        // Only tiles that are laid out have a view to find, so the result is null for an item that
        // is not shown. The tests tap the item first for that reason.
        auto& grid = *tab->availableGiftsView;
        grid.tableView()->layoutIfNeeded();
        return findTile(*grid.tableView(), BaseGridView::kTileTagBase + item);
    }
    // Searches depth first for the gift tile whose view has the tag. A grid cell is searched
    // through its tilesArray and not through its subviews; any other view is searched recursively.
    // The pointer is not owning, so use it only while the cell keeps that tile.
    static GiftTileView* findTile(View& under, int tag)
    {
        for (const auto& child : under.subviews()) {
            if (auto cell = std::dynamic_pointer_cast<BaseGridCellView>(child)) {
                for (const auto& tile : cell->tilesArray())
                    if (auto gift = std::dynamic_pointer_cast<GiftTileView>(tile);
                        gift && gift->view() && gift->view()->tag() == tag)
                        return gift.get();
            } else if (GiftTileView* found = findTile(*child, tag)) {
                return found;
            }
        }
        return nullptr;
    }
    // Null when no send has been started since the list was last cleared.
    std::shared_ptr<HeldAction> sendCall() const { return held(SendGiftAction::kClassName); }
    bool busy() const
    {
        // The overlay is recognised by its tag. viewWithTag can also return the view it is called
        // on, so the tab's own view does not count as an overlay.
        View* overlay = tab->view()->viewWithTag(GiftViewController::kSendActionId);
        return overlay && overlay != tab->view().get();
    }

    TempHome home;
    std::shared_ptr<GiftViewController> tab;
};

TEST_F(GiftTab, TheGridListsUnlockedThenLockedAndLocksOnlyWhatTheLevelDoesNotReach)
{
    open();
    ASSERT_NE(tab->availableGiftsView, nullptr);
    EXPECT_EQ(tab->view()->frame(), (Rect { 0, 90, 1024, 570 }));
    // Shown once: the level-3 gift delivered locked is choosable, the level-12 one is not.
    EXPECT_EQ(gifts(), (std::vector<std::string> { "1", "2", "3", "3", "5", "6L" }));
    EXPECT_FALSE(tab->sendGiftButton->isEnabled());
    const std::string mystery = UITextManager::getPanelTextByKey("3", "GiftTile").value_or("");
    const std::string energy = UITextManager::getPanelTextByKey("4", "GiftTile").value_or("");
    struct Shown {
        int item;
        std::string title;
        bool lock, unlockLine;
    };
    // Items 0 and 1 show panel texts in place of their records' titles: "Energy +5" becomes the
    // text for key 4 followed by " +5". The others show their own title. Only item 5 is out of
    // reach, so only it has the lock and the unlock line.
    for (const Shown& s : { Shown { 0, mystery, false, false }, Shown { 1, energy + " +5", false, false },
             Shown { 2, "灯笼", false, false }, Shown { 4, "石狮", false, false }, Shown { 5, "凉亭", true, true } }) {
        SCOPED_TRACE(s.item);
        tapTile(*tab->availableGiftsView, s.item); // makes sure the tile is laid out
        GiftTileView* tile = giftTile(s.item);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->titleText->text(), s.title);
        EXPECT_EQ(tile->lockedImage->isHidden(), !s.lock);
        EXPECT_EQ(tile->descText->isHidden(), !s.unlockLine);
    }
    const std::string two = UITextManager::getPanelTextByKey("2", "GiftTile").value_or("");
    const std::string one = UITextManager::getPanelTextByKey("1", "GiftTile").value_or("");
    EXPECT_EQ(giftTile(5)->descText->text(), two + " 12 " + one);
    EXPECT_FALSE(streamed.empty());
}

// The unlock line names the level; the iPad's wider tile has room for the closing words too.
TEST_F(GiftTab, TheUnlockLineFitsTheDevice)
{
    // The device setting is shared by the whole process, so it is saved here and put back at the
    // end for the tests that follow.
    const ProgramSettings::Snapshot settings = ProgramSettings::snapshot();
    const std::string two = UITextManager::getPanelTextByKey("2", "GiftTile").value_or("");
    const std::string one = UITextManager::getPanelTextByKey("1", "GiftTile").value_or("");
    for (const bool pad : { true, false }) {
        SCOPED_TRACE(pad ? "iPad" : "phone");
        // Set before open(), so that the tab and its tiles are built for this device.
        ProgramSettings::setIsPadDevice(pad);
        open();
        tapTile(*tab->availableGiftsView, 5);
        GiftTileView* tile = giftTile(5);
        ASSERT_NE(tile, nullptr);
        // With level 12 the iPad shows the text for key 2, then 12, then the text for key 1. The
        // phone stops after the 12.
        EXPECT_EQ(tile->descText->text(), pad ? two + " 12 " + one : two + " 12");
        tab.reset();
    }
    ProgramSettings::restore(settings);
}

TEST_F(GiftTab, OneGiftIsChosenAndTwoRecordsOfOneIdAreChosenTogether)
{
    open();
    auto& grid = *tab->availableGiftsView;
    // The steps share one tab, so each starts from the choices of the step before. A gift is
    // replaced by choosing another and is not dropped by a second tap, and a choice goes by id, so
    // both records of id 3 change together.
    const struct {
        const char* name;
        int item;
        std::vector<std::string> after;
    } steps[] = {
        { "a locked gift ignores the tap", 5, { "1", "2", "3", "3", "5", "6L" } },
        { "either record of id 3", 3, { "1", "2", "3*", "3*", "5", "6L" } },
        { "a second tap keeps it", 2, { "1", "2", "3*", "3*", "5", "6L" } },
        { "the mystery gift instead", 0, { "1*", "2", "3", "3", "5", "6L" } },
        { "the gift unlocked by level", 4, { "1", "2", "3", "3", "5*", "6L" } },
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        sounds.clear();
        tapTile(grid, s.item);
        EXPECT_EQ(gifts(), s.after);
        // One click sounds for every tap, even on the locked gift or on one that is already
        // chosen.
        EXPECT_EQ(sounds, std::vector<std::string> { "ButtonClickYes" });
    }
    ASSERT_NE(grid.getSelectedGift(), nullptr);
    EXPECT_EQ(grid.getSelectedGift()->gift_id, 5);
}

TEST_F(GiftTab, TheSendButtonNeedsAGiftAndANeighbour)
{
    // Gift and neighbour may be chosen in either order. A second tap takes a neighbour back,
    // unlike a gift, so the third case ends without a receiver and the button goes off again.
    const struct {
        const char* name;
        std::vector<std::pair<bool, int>> taps; // (gift grid?, item)
        bool enabled;
    } cases[] = {
        { "gift then neighbour", { { true, 0 }, { false, 0 } }, true },
        { "neighbour then gift", { { false, 1 }, { true, 2 } }, true },
        { "the last neighbour unchosen", { { true, 0 }, { false, 0 }, { false, 0 } }, false },
        { "a neighbour alone", { { false, 0 } }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tab for each case, so no choice is carried over from the one before.
        open();
        for (const auto& [giftGrid, item] : c.taps) {
            if (giftGrid)
                tapTile(*tab->availableGiftsView, item);
            else
                tapTile(*tab->allNeighborsView, item);
        }
        EXPECT_EQ(tab->sendGiftButton->isEnabled(), c.enabled);
    }
    // A preselection chooses the neighbour and leaves the button alone.
    open();
    // The gift is chosen first, so after the notification both halves of a send are there. A
    // button that is still off then shows that the preselection did not update it.
    tapTile(*tab->availableGiftsView, 0);
    NotificationCenter::defaultCenter().post(
        AllNeighborsView::kSetSpecificUserSelected, nullptr, Value::dictionary({ { "uid", "10003" } }));
    EXPECT_EQ(neighbours(*tab->allNeighborsView), (std::vector<std::string> { "10002", "10003*", "10004" }));
    EXPECT_FALSE(tab->sendGiftButton->isEnabled());
}

TEST_F(GiftTab, ASendMarksItsReceiversAndAFailureKeepsTheChoices)
{
    open();
    tapTile(*tab->availableGiftsView, 2);
    tapTile(*tab->allNeighborsView, 0);
    tapTile(*tab->allNeighborsView, 1);
    // The failure has to come first: it keeps gift and neighbours chosen, and the second pass
    // sends those same choices. After a success they would be gone.
    for (bool succeed : { false, true }) {
        SCOPED_TRACE(succeed ? "success" : "failure");
        // Emptied for each pass, so sendCall() finds the new call and not the one already
        // answered, and opened holds only this pass's popups.
        HeldAction::started().clear();
        opened.clear();
        ASSERT_TRUE(tab->sendGiftButton->isEnabled());
        tab->sendGiftButton->sendActionsForControlEvents(ControlEventTouchUpInside);
        auto call = sendCall();
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->actionId(), 10005);
        EXPECT_EQ(call->actionParameter()["neighborIdsArray"], ids({ "10002", "10003" }));
        EXPECT_EQ(call->actionParameter()["giftVO"]["gift_id"].asInt(), 3);
        // From the tap until the reply the button is off and the overlay is up, so the same
        // choices cannot be sent twice from the button.
        EXPECT_FALSE(tab->sendGiftButton->isEnabled());
        EXPECT_TRUE(busy());
        if (!succeed) {
            EXPECT_TRUE(call->fail(Value::dictionary()));
            EXPECT_FALSE(busy());
            // A failure takes the overlay away but leaves the button off, although gift and
            // neighbours are still chosen. It also writes no stamp, so nobody loses a day to a
            // gift that was not sent.
            EXPECT_FALSE(tab->sendGiftButton->isEnabled());
            EXPECT_EQ(gifts(), (std::vector<std::string> { "1", "2", "3*", "3*", "5", "6L" }));
            EXPECT_EQ(neighbours(*tab->allNeighborsView), (std::vector<std::string> { "10002*", "10003*", "10004" }));
            EXPECT_FALSE(GiftStamps::load());
            // Tapping the chosen gift keeps it chosen and makes the tab work out the button again,
            // which the check at the top of the next pass relies on.
            tapTile(*tab->availableGiftsView, 2); // chosen again: the button comes back
            continue;
        }
        call->success(
            Value::dictionary({ { "payload", Value::dictionary({ { "recievers", ids({ "10002", "10003" }) } }) },
                { "serverTime", Value::integer(1'000'050) } }));
        EXPECT_FALSE(busy());
        EXPECT_FALSE(tab->sendGiftButton->isEnabled());
        EXPECT_EQ(gifts(), (std::vector<std::string> { "1", "2", "3", "3", "5", "6L" }));
        // The "-" marks a used tile. The two receivers are used and no longer chosen, while 10004
        // is untouched.
        EXPECT_EQ(neighbours(*tab->allNeighborsView), (std::vector<std::string> { "10002-", "10003-", "10004" }));
        EXPECT_TRUE(tab->allNeighborsView->getSelectedArray().empty());
        auto stamps = GiftStamps::load();
        ASSERT_TRUE(stamps);
        // The stamp is the reply's serverTime, 1,000,050, and not the 1,000,000 the fixture set as
        // the current time.
        EXPECT_EQ((*stamps)["10002"].asDouble(), 1'000'050.0);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_NE(opened[0].find("GiftSentPopup"), std::string::npos);
        // An empty fallback would be found in any string and the check would pass without the
        // text, so the fallback is a word.
        EXPECT_NE(opened[0].find(UITextManager::getPanelTextByKey("3", "GiftSentPopup").value_or("title")),
            std::string::npos);
        // Used tiles ignore taps; reopening the same day leaves both out.
        tapTile(*tab->allNeighborsView, 0);
        EXPECT_EQ(neighbours(*tab->allNeighborsView), (std::vector<std::string> { "10002-", "10003-", "10004" }));
        // The new stamps are 50 seconds from the fixture's clock, far less than a day, so only
        // 10004 is offered.
        open();
        EXPECT_EQ(neighbours(*tab->allNeighborsView), (std::vector<std::string> { "10004" }));
    }
}

TEST_F(GiftTab, ThePickerLeavesOutWhoWasGivenOrAskedToday)
{
    const auto stampsFile = ApplicationHome::current()->cachesFolder() / GiftStamps::kFileName;
    struct Case {
        int mode;
        std::optional<int> stampAge; // of 10002
        bool asked; // 10002 asked for materials
        bool shown;
    };
    // Mode 0 goes by the stamps and ignores who was asked; mode 1 goes by the asked set and
    // ignores the stamps. In mode 0 an age of 86,399 seconds still hides 10002, and 86,400 shows
    // it again.
    const Case cases[] = {
        { 0, 86'399, false, false },
        { 0, 86'400, false, true },
        { 0, std::nullopt, true, true },
        { 1, 86'399, false, true },
        { 1, std::nullopt, true, false },
        { 1, 86'400, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            ::testing::Message() << "mode " << c.mode << " age " << c.stampAge.value_or(-1) << " asked " << c.asked);
        // The home is the same for all cases, so the last case's file has to go; a case without an
        // age means that there is no file at all.
        std::filesystem::remove(stampsFile);
        if (c.stampAge) {
            // Written directly, so the age can be chosen: 86,399 gives a stamp of 1,000,000 -
            // 86,399 = 913,601.
            ASSERT_TRUE(PropertyList::writeFile(stampsFile,
                Value::dictionary({ { "10002", Value(double(1'000'000 - *c.stampAge)) } }), PropertyList::Format::Xml));
        }
        auto picker = std::make_shared<AllNeighborsView>();
        ASSERT_TRUE(
            picker->initForView(c.mode, c.asked ? std::set<std::string> { "10002" } : std::set<std::string> {}));
        auto shown = neighbours(*picker);
        // 10002 is the neighbour under test. 10003 is neither stamped nor asked and must be there
        // in every case, which shows that the picker was filled; "0" must not be offered in either
        // mode.
        EXPECT_EQ(std::count(shown.begin(), shown.end(), "10002"), c.shown ? 1 : 0);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), "0"), 0);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), "10003"), 1);
    }
}

TEST_F(GiftTab, APreselectionSurvivesARebuildAndNilMarksEveryChosenTileUsed)
{
    auto shared = std::make_shared<AllNeighborsView>();
    AllNeighborsView& picker = *shared;
    ASSERT_TRUE(picker.initForView(AllNeighborsView::kGiftMode));
    NotificationCenter::defaultCenter().post(
        AllNeighborsView::kSetSpecificUserSelected, nullptr, Value::dictionary({ { "uid", "10004" } }));
    tapTile(picker, 0);
    // The rebuild makes the choices anew from the preselection alone: 10004 is chosen again, while
    // the tap on 10002 is lost.
    picker.getAllNeighborsArray(AllNeighborsView::kGiftMode);
    EXPECT_EQ(neighbours(picker), (std::vector<std::string> { "10002", "10003", "10004*" }));
    tapTile(picker, 1);
    // With no receivers named, the chosen tiles count as the receivers: 10003, tapped after the
    // rebuild, and the preselected 10004. 10002 was not chosen and stays free.
    picker.setGiftSentToUsers(std::nullopt);
    EXPECT_EQ(neighbours(picker), (std::vector<std::string> { "10002", "10003-", "10004-" }));
    EXPECT_TRUE(picker.getSelectedArray().empty());
    // No neighbours: the tiles stay.
    FriendModel::sharedInstance()->setNeighborList({});
    picker.getAllNeighborsArray(AllNeighborsView::kGiftMode);
    EXPECT_EQ(neighbours(picker), (std::vector<std::string> { "10002", "10003-", "10004-" }));
}

// A tile view shows whatever record it is given last: no lock or unlock line left over from a
// locked gift, no used marks left over from a receiver, and taps accepted again.
TEST_F(GiftTab, AReusedTileViewShowsOnlyItsNewRecord)
{
    auto manager = GiftManager::sharedInstance();
    GiftTileView giftView;
    // Index 1 is gift 6, whose level 12 is out of the player's reach; gift 5 at index 0 would show
    // no lock.
    auto locked = GiftTileData::initWithLockedGift(manager->lockedGiftArray()[1]);
    auto choosable = GiftTileData::initWithUnLockedGift(manager->unLockedGiftArray()[2]);
    // The record travels inside the Value, so the view and the test share one object and the test
    // can read selected from it. The view shows the record after laoadTileData(), which has to
    // follow each setData().
    giftView.setData(Value::object(GiftTileData::kClassName, Dictionary {}, locked));
    giftView.laoadTileData();
    EXPECT_FALSE(giftView.lockedImage->isHidden());
    EXPECT_FALSE(giftView.descText->isHidden());
    // A tap on a locked gift must leave its record unchosen; the same call on the next record must
    // choose it.
    giftView.tileSelected();
    EXPECT_FALSE(locked->selected);
    giftView.setData(Value::object(GiftTileData::kClassName, Dictionary {}, choosable));
    giftView.laoadTileData();
    EXPECT_TRUE(giftView.lockedImage->isHidden());
    EXPECT_TRUE(giftView.descText->isHidden());
    giftView.tileSelected();
    EXPECT_TRUE(choosable->selected);

    NeighborTileView neighbourView;
    auto used = std::make_shared<NeighborTileData>();
    used->userId = "10002";
    // Marked as used before it is handed over, so the view shows the check mark and refuses the
    // tap. The second record is not used and must clear both marks.
    used->used = true;
    auto other = std::make_shared<NeighborTileData>();
    other->userId = "10003";
    neighbourView.setData(Value::object(NeighborTileData::kClassName, Dictionary {}, used));
    neighbourView.laoadTileData();
    EXPECT_FALSE(neighbourView.checkMark->isHidden());
    neighbourView.tileSelected();
    EXPECT_FALSE(used->selected);
    neighbourView.setData(Value::object(NeighborTileData::kClassName, Dictionary {}, other));
    neighbourView.laoadTileData();
    EXPECT_TRUE(neighbourView.checkMark->isHidden());
    EXPECT_TRUE(neighbourView.usedImage->isHidden());
    neighbourView.tileSelected();
    EXPECT_TRUE(other->selected);
}

// The picker's search runs over the neighbour records' own names, by prefix and in any case; a
// chosen tile hidden by a search is not sent to.
TEST_F(GiftTab, ThePickerSearchesTheRecordsNamesByPrefix)
{
    // The picker's items are one behind this list: list[1] is 10002 and item 0, list[2] is 10003,
    // list[3] is 10004. Each gets its "Ro" in a different field, so a search that skipped one of
    // the fields would miss a neighbour.
    auto& list = FriendModel::sharedInstance()->neighborList();
    list[1]->firstName = "Robin";
    list[2]->lastName = "Rowe";
    list[3]->garden_name = "Rose Court";
    auto shared = std::make_shared<AllNeighborsView>();
    AllNeighborsView& picker = *shared;
    ASSERT_TRUE(picker.initForView(AllNeighborsView::kGiftMode));
    ASSERT_NE(picker.m_search, nullptr);
    tapTile(picker, 0);
    // "ro" begins Robin, Rowe and Rose Court, "ROW" only Rowe, and "obin" sits inside Robin
    // without beginning it. 10002 stays chosen throughout: it leaves the selected list while a
    // search hides it and comes back with the empty text.
    const struct {
        const char* text;
        std::vector<std::string> shown;
        std::vector<std::string> selected;
    } cases[] = {
        { "ro", { "10002*", "10003", "10004" }, { "10002" } },
        { "ROW", { "10003" }, {} },
        { "rose", { "10004" }, {} },
        { "obin", {}, {} },
        { "", { "10002*", "10003", "10004" }, { "10002" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        picker.m_search->setText(c.text);
        // Called by hand, as setting the text from code is not the end of an edit, and the search
        // runs when editing ends.
        picker.textFieldDidEndEditing(*picker.m_search);
        std::vector<std::string> shown;
        for (const auto& tile : picker.getpTilesArray())
            shown.push_back(tile->userId + (tile->selected ? "*" : ""));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(picker.getSelectedArray(), c.selected);
    }
    // The last search text is empty and shows all three neighbours, so the label must be hidden
    // again after "obin" found nobody.
    EXPECT_TRUE(picker.noNeighborLabel->isHidden());
}

} // namespace
} // namespace tessaly::test
