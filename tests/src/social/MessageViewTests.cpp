// The messages tab: the empty states of its four panels, which table an answer reloads, and the
// panels' places on the iPad and on phones with and without upgrades.

#include "SocialPopUpFixture.h"
#include "audio/SoundNames.h"
#include "shell/ViewManager.h"
#include "social/MessageViewController.h"
#include "social/SocialCellView.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace tessaly::test {

// These tests drive the messages screen against the shared friend model. The fixture puts a small
// picture where the resource lookup can find it, builds a screen with upgrades on or off, and
// fills the four inbox lists. A filled list reaches the screen only through refreshTables, so the
// tests fill first, refresh next and then read row counts, hidden flags or cells. The last test
// reads frames instead, which depend on the device kind and the upgrade rule set before the screen
// is built.
class MessageViewTests : public SocialPopUpFixture {
protected:
    MessageViewTests()
    {
        // The process id in the name keeps test processes running side by side from deleting each
        // other's folder.
        m_pictures = std::filesystem::temp_directory_path() / ("message-view-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_pictures);
        auto png = Image::draw({ 4, 4 }, 1, [](GraphicsContext&) {})->pngData();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the folder is registered. The 4 by 4 size is what the iPad case later
        // recognises the picture by.
        std::ofstream(m_pictures / MessageViewController::kUpgradesOffFrame, std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
        ResourcePaths::addFolder(m_pictures);
    }
    ~MessageViewTests() override
    {
        // With an error code, remove_all reports a failed deletion there instead of throwing a
        // filesystem error out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_pictures, ec);
    }
    std::shared_ptr<MessageViewController> screen(bool upgrades)
    {
        // The rule is set before the controller exists, and view() is called before returning, so
        // the layout is built under the wanted rule and the panels can be read at once.
        rules->isUpgradeBuildingEnabled = upgrades;
        auto controller = std::make_shared<MessageViewController>(ViewManager::sharedInstance());
        controller->view();
        return controller;
    }
    // Replaces all four lists in the shared model. Ids count from 1 in each list, so row r holds
    // request r + 1; a count of 0 gives an empty list.
    static void fill(int requests, int challenges, int materials, int gifts)
    {
        auto list = [](int n) {
            std::vector<Value> out;
            for (int i = 0; i < n; ++i)
                out.push_back(inboxRequest(i + 1));
            return out;
        };
        auto friends = FriendModel::sharedInstance();
        friends->setPendingUserRequestInboxVOList(list(requests));
        friends->setChallengeList(list(challenges));
        friends->setMaterialRequestList(list(materials));
        friends->setGiftsList(list(gifts));
    }

private:
    std::filesystem::path m_pictures;
};

TEST_F(MessageViewTests, EachPanelShowsItsTableOrItsEmptyState)
{
    auto s = screen(true);
    struct Case {
        int requests, challenges, materials, gifts;
    };
    // One screen goes through all the cases, so panels must also return to their empty state: the
    // invites go from 0 to 2 rows and back to 0.
    for (const Case& c : { Case { 0, 0, 0, 0 }, Case { 2, 1, 3, 1 }, Case { 0, 2, 0, 1 } }) {
        fill(c.requests, c.challenges, c.materials, c.gifts);
        s->refreshTables();
        EXPECT_EQ(s->incomingInvitesTable->numberOfRowsInSection(0), c.requests);
        EXPECT_EQ(s->incomingInvitesTable->isHidden(), c.requests == 0);
        EXPECT_EQ(s->haveNoInvites->isHidden(), c.requests > 0);
        EXPECT_EQ(s->inviteButton->isHidden(), c.requests > 0);
        EXPECT_EQ(s->challengesTable->isHidden(), c.challenges == 0);
        EXPECT_EQ(s->haveNoChallenges->isHidden(), c.challenges > 0);
        EXPECT_EQ(s->materialRequestsTable->isHidden(), c.materials == 0);
        EXPECT_EQ(s->haveNoMaterialRequests->isHidden(), c.materials > 0);
        EXPECT_EQ(s->giftsTable->isHidden(), c.gifts == 0);
        EXPECT_EQ(s->haveNoGifts->isHidden(), c.gifts > 0);
        EXPECT_EQ(s->giftButton->isHidden(), c.gifts > 0);
    }
    EXPECT_EQ(s->m_incoming->text(), "MessageView.a1");
    EXPECT_EQ(s->inviteButton->titleForState(ControlStateNormal), "MessageView.a3");
    EXPECT_EQ(s->giftButton->titleForState(ControlStateNormal), "MessageView.a8");
    // The empty states' buttons reopen the popup on the invite and gifts tabs.
    s->inviteButtonPressed();
    EXPECT_EQ(openPopUp()->highlightedMask(), SocialPopUp::kInviteTab);
    s->giftButtonPressed();
    EXPECT_EQ(openPopUp()->highlightedMask(), SocialPopUp::kGiftsTab);
    // Two presses with two sounds each make 4.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), sounds::kWindowOpen), 4) << "the screen's and the popup's";
}

// A long inbox costs the rows in sight: ten thousand gifts make the cells of the gifts table's
// visible rows only, each showing its own gift, and scrolling reuses them.
TEST_F(MessageViewTests, TenThousandGiftsMakeCellsOnlyForTheRowsInSight)
{
    auto s = screen(true);
    fill(0, 0, 0, 10000);
    s->refreshTables();
    TableView& table = *s->giftsTable;
    table.layoutIfNeeded();
    EXPECT_EQ(table.numberOfRowsInSection(0), 10000);
    // The division is cut to whole rows, and 2 are added for rows partly showing at the top and
    // bottom edges. A height of 520 with rows of 100 would allow 5 + 2 = 7 cells.
    const auto inSight = std::size_t(table.bounds().height() / table.rowHeight()) + 2;
    const auto cells = table.visibleCells();
    // Without this check, a table that made no cells would pass the upper bound below.
    ASSERT_FALSE(cells.empty());
    EXPECT_LE(cells.size(), inSight);
    for (const auto& path : table.indexPathsForVisibleRows()) {
        auto cell = std::dynamic_pointer_cast<SocialCellView>(table.cellForRowAtIndexPath(path));
        ASSERT_TRUE(cell);
        EXPECT_EQ(intValueOf(cell->requestData()["request_id"]), path.row + 1);
    }
    // Unanimated, so the new position can be checked right after the layout. Row 9000 lands at the
    // top and, with ids starting at 1, must show request 9001.
    table.scrollToRowAtIndexPath(IndexPath::forRow(9000), TableViewScrollPosition::Top, false);
    table.layoutIfNeeded();
    EXPECT_LE(table.visibleCells().size(), inSight);
    const auto rows = table.indexPathsForVisibleRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().row, 9000);
    auto first = std::dynamic_pointer_cast<SocialCellView>(table.cellForRowAtIndexPath(rows.front()));
    ASSERT_TRUE(first);
    EXPECT_EQ(intValueOf(first->requestData()["request_id"]), 9001);
}

TEST_F(MessageViewTests, AnAnswerReloadsTheTableItConcerns)
{
    auto s = screen(true);
    fill(0, 0, 0, 0);
    s->refreshTables();
    struct Case {
        int actionId;
        std::vector<int> rows; // requests, challenges, materials, gifts after the reload
    };
    const Case cases[] = {
        { 10010, { 1, 0, 0, 0 } },
        { 10013, { 1, 0, 0, 0 } },
        { 10011, { 0, 1, 0, 0 } },
        { 10014, { 0, 1, 0, 0 } },
        { 10015, { 0, 0, 1, 0 } },
        { 10012, { 0, 0, 0, 1 } },
        { 7, { 1, 1, 1, 1 } },
        { 0, { 1, 1, 1, 1 } },
    };
    for (const Case& c : cases) {
        fill(0, 0, 0, 0);
        // Each case starts with all four tables at 0 rows. The model then gets one entry per list,
        // so a count of 1 proves that this table was reloaded and 0 that it was left alone. Action
        // 10015 gives 0, 0, 1, 0, while 7 and 0, which belong to no single table, reload all four.
        s->refreshTables();
        fill(1, 1, 1, 1);
        s->refreshTables(c.actionId);
        EXPECT_EQ((std::vector<int> { s->incomingInvitesTable->numberOfRowsInSection(0),
                      s->challengesTable->numberOfRowsInSection(0), s->materialRequestsTable->numberOfRowsInSection(0),
                      s->giftsTable->numberOfRowsInSection(0) }),
            c.rows)
            << c.actionId;
    }
}

TEST_F(MessageViewTests, ThePanelsMakeRoomWhenUpgradesAreOff)
{
    struct Case {
        bool pad, upgrades;
        Size content;
    };
    for (const Case& c : { Case { false, true, { 2070, 570 } }, Case { false, false, { 1582, 570 } },
             Case { true, true, { 2070, 570 } }, Case { true, false, { 2070, 570 } } }) {
        // Set before the screen is built, as the expected layout differs by device.
        ProgramSettings::setIsPadDevice(c.pad);
        auto s = screen(c.upgrades);
        EXPECT_EQ(s->view()->frame().origin, (Point { 0, 65 }));
        EXPECT_EQ(s->scrollView->contentSize(), c.content) << c.pad << c.upgrades;
        EXPECT_EQ(s->materialView->isHidden(), !c.upgrades);
        // On the iPad the content keeps its width of 2070 without upgrades, and the invites panel
        // takes a taller layout with its own background picture.
        if (c.pad && !c.upgrades) {
            EXPECT_EQ(s->incomingInvitesView->frame().size.height, 567);
            EXPECT_EQ(s->tableBackGroundLeft->frame().size.height, 567);
            EXPECT_EQ(s->incomingInvitesTable->frame().size.height, 524);
            EXPECT_EQ(s->incomingInviteFooterLeft->frame().origin, (Point { 3, 528 }));
            EXPECT_EQ(s->incomingInviteFooterRight->frame().origin, (Point { 388, 528 }));
            EXPECT_EQ(s->haveNoInvites->frame().origin, (Point { 76, 236 }));
            EXPECT_EQ(s->inviteButton->frame().origin, (Point { 150, 294 }));
            ASSERT_TRUE(s->tableBackGroundLeft->image());
            // This size shows that the background is the fixture's picture, found by its file
            // name.
            EXPECT_EQ(s->tableBackGroundLeft->image()->size(), (Size { 4, 4 }));
        } else if (!c.upgrades) {
            // On a phone the challenges panel takes the hidden materials panel's place, and the
            // content narrows by 488, from 2070 to 1582.
            EXPECT_EQ(s->challengesView->frame(), s->materialView->frame());
        } else {
            // With upgrades on both panels are visible, so they must not share a frame.
            EXPECT_NE(s->challengesView->frame(), s->materialView->frame());
        }
    }
}

} // namespace tessaly::test
