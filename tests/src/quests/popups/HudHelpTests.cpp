/*
 * Checks the three HUD tooltips, the blitz help popup and the help page on top of the shared
 * fixture. The tooltips are built directly and read back through their labels, while the two
 * popups are opened by class name through the view manager and cast to their own type. A button
 * handler is then called directly, and its effects are read from what the fixture recorded:
 * sounds, opened panels and blitz starts. The device is set before the object under test is made,
 * and the lists are cleared so that a count belongs to one press.
 */
#include "QuestPopupFixture.h"

#include "quests/BlitzGameHelpPopUp.h"
#include "quests/EnergyTooltipController.h"
#include "quests/HelpView.h"
#include "quests/ReputionTooltipController.h"
#include "quests/XPTooltipController.h"
#include "server/vo/MissionVO.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/WebView.h"

namespace tessaly::test {
namespace {

using HudHelpTests = QuestPopupFixture;

// Each tooltip stands where its device puts it, on a clear background, with its fixed texts
// under the main one the bar fills.
TEST_F(HudHelpTests, TheTooltipsTakeTheirFramePerDeviceAndTheirFixedTexts)
{
    for (bool pad : { true, false }) {
        SCOPED_TRACE(pad ? "iPad" : "phone");
        // Set before the controllers are made, because their frames are read straight after
        // construction. The experience tooltip is expected at x 370 on the iPad and 325 off it,
        // while the energy tooltip has the same frame on both.
        ProgramSettings::setIsPadDevice(pad);
        EnergyTooltipController energy;
        energy.updateEnergyText("4m 5s");
        EXPECT_EQ(energy.view()->frame(), (Rect { 10, 30, 330, 150 }));
        EXPECT_EQ(energy.energyLabel->text(), "4m 5s");
        EXPECT_EQ(energy.m_info->text(), "EnergyTooltipController.a1");
        EXPECT_EQ(energy.view()->backgroundColor(), Color::clear());
        XPTooltipController xp;
        EXPECT_EQ(xp.view()->frame(), pad ? Rect(370, 30, 315, 140) : Rect(325, 30, 519, 193));
        xp.updateExperienceText("150");
        EXPECT_EQ(xp.xpLabel->text(), "150");
        EXPECT_EQ(xp.m_info->text(), "XPTooltipController.a1");
        ReputionTooltipController reputation;
        EXPECT_EQ(reputation.view()->frame(), pad ? Rect(645, 30, 345, 244) : Rect(520, 30, 345, 244));
        EXPECT_EQ(reputation.m_incres->text(), "ReputionTooltipController.a1");
        EXPECT_EQ(reputation.m_cons->text(), "ReputionTooltipController.a3");
        reputation.updateReputationText("還需要 150");
        EXPECT_EQ(reputation.text(), "還需要 150");
        EXPECT_EQ(reputation.reputationLabel->text(), "還需要 150");
    }
}

// OK in the blitz help: too little energy opens the energy offer, enough starts the scene; it
// closes either way, and without a mission it only closes.
TEST_F(HudHelpTests, BlitzHelpStartsTheSceneOnlyWithEnoughEnergy)
{
    auto mission = std::make_shared<MissionVO>();
    mission->name = "m_tea";
    // The cost is held as text. The cases sit on both sides of it: 4 is too little for 5, and
    // exactly 5 is enough.
    mission->energy_cost = "5";
    struct Case {
        int energy;
        bool withMission;
        std::size_t energyOffers, blitzes;
    };
    // The last case has no energy and no mission, which shows that low energy alone does not bring
    // up the offer.
    for (const Case c : { Case { 4, true, 1, 0 }, Case { 5, true, 0, 1 }, Case { 0, false, 0, 0 } }) {
        SCOPED_TRACE(c.energy);
        user()->setEnergy(c.energy);
        opened.clear();
        host->blitzes.clear();
        auto help = std::dynamic_pointer_cast<BlitzGameHelpPopUp>(views()->showPopup(BlitzGameHelpPopUp::kClassName,
            nullptr, BlitzGameHelpPopUp::dataForMission(c.withMission ? mission : nullptr)));
        ASSERT_NE(help, nullptr);
        // Emptied after the popup is shown, so that the first entry below belongs to the press and
        // not to the opening.
        sounds.clear();
        EXPECT_EQ(help->m_title->text(), "BlitzHelpPopup.a1");
        EXPECT_EQ(help->m_textEnergy->text(), c.withMission ? "BlitzHelpPopup.a35" : "");
        help->okButtonPressed();
        ASSERT_FALSE(sounds.empty());
        EXPECT_EQ(sounds.front(), "ButtonClickYes");
        // Counts the panels logged in the fixture's list; the fixture's own energyOffers counter
        // is raised by a separate hook and is not read here.
        EXPECT_EQ(opened.size(), c.energyOffers);
        if (!opened.empty())
            EXPECT_EQ(opened[0], "NotEnoughEnergyPopUp null");
        // An ASSERT, because the check after it reads element 0.
        ASSERT_EQ(host->blitzes.size(), c.blitzes);
        if (c.blitzes)
            EXPECT_EQ(host->blitzes[0], mission);
        EXPECT_EQ(views()->isPopupVisible(BlitzGameHelpPopUp::kClassName), nullptr);
    }
    auto help = views()->showPopup(BlitzGameHelpPopUp::kClassName, nullptr, Value());
    sounds.clear();
    std::dynamic_pointer_cast<BlitzGameHelpPopUp>(help)->crossButtonPressed();
    EXPECT_EQ(sounds, (std::vector<std::string> { "ClosePopup" }));
    EXPECT_EQ(views()->isPopupVisible(BlitzGameHelpPopUp::kClassName), nullptr);
}

// The help page of the edition, inside the content folder however its base is written; off the
// iPad the page is 1024 points wide in the middle of the wider screen.
TEST_F(HudHelpTests, TheHelpPageIsTheEditionsPageCentredOffTheIPad)
{
    // The first two rows differ only in the final slash of the base and must give the same
    // address. The last two show zh_tw and en_us sharing one page.
    const std::tuple<const char*, const char*, const char*> urls[] = {
        { "http://cdn.example/cdn", "zh_cn/", "http://cdn.example/cdn/static/helpview/HelpIndex.html" },
        { "http://cdn.example/cdn/", "zh_cn/", "http://cdn.example/cdn/static/helpview/HelpIndex.html" },
        { "http://cdn.example/cdn", "zh_tw/", "http://cdn.example/cdn/static/helpview/HelpIndex_taiwan.html" },
        { "http://cdn.example/cdn", "en_us/", "http://cdn.example/cdn/static/helpview/HelpIndex_taiwan.html" },
    };
    for (const auto& [base, folder, url] : urls)
        EXPECT_EQ(HelpView::pageURL(base, folder), url) << base << " " << folder;

    for (bool pad : { true, false }) {
        SCOPED_TRACE(pad ? "iPad" : "phone");
        ProgramSettings::setIsPadDevice(pad);
        ProgramSettings::setLanguageFolder("zh_cn/");
        // The fixture's constructor laid out its view manager for the iPad, so each pass makes a
        // new one once the device is set.
        makeViews();
        auto help = std::dynamic_pointer_cast<HelpView>(views()->showPopup(HelpView::kClassName, nullptr, Value()));
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->view()->frame(), (Rect { 0, 0, pad ? 1024.0 : 1152.0, 768 }));
        EXPECT_EQ(help->pWebView->frame().size.width, 1024);
        // Off the iPad the margin is (1152 - 1024) / 2 = 64 points.
        EXPECT_EQ(help->pWebView->frame().origin.x, pad ? 0 : 64);
        EXPECT_EQ(help->pTitle->text(), "HelpView.a1");
        const std::string& loaded = help->pWebView->currentURL();
        EXPECT_EQ(loaded.substr(loaded.size() - std::string("static/helpview/HelpIndex.html").size()),
            "static/helpview/HelpIndex.html");
        help->backButtonTouched();
        EXPECT_EQ(views()->isPopupVisible(HelpView::kClassName), nullptr);
    }
}

} // namespace
} // namespace tessaly::test
