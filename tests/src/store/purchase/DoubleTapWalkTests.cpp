// A double tap pays once: each paying button a player reaches, on each device, tapped once, twice
// and three times 80 ms apart by a finger through the window's hit test; the server's calls and
// the ledger move by what one tap moves them. A button planted without the guard fails the walk.
#include "support/GameSession.h"

#include "foundation/RunLoop.h"
#include "garden/hud/UpgradeBuildingPopUp.h"
#include "script/ViewSelector.h"
#include "server/actionInterface/ActionManager.h"
#include "server/player/HOGShopBuyItemDataAction.h"
#include "services/LocalPurchaseStore.h"
#include "shell/ViewManager.h"
#include "store/DailyBonusController.h"
#include "store/DailyBonusTile.h"
#include "store/EnergyTile.h"
#include "store/FeatureItemsController.h"
#include "store/FeatureTile.h"
#include "store/MonetizationTile.h"
#include "store/MonetizationView.h"
#include "store/NeedMoreCrystalPopup.h"
#include "store/NewsPaperController.h"
#include "store/NewsPaperManager.h"
#include "store/NotEnoughEnergyPopUp.h"
#include "store/PaymentTransactionObserver.h"
#include "ui/Button.h"
#include "ui/Touch.h"
#include "ui/Window.h"
#include "window/WindowDriver.h"
#include "window/WindowHost.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <functional>
#include <map>
#include <set>
#include <string>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;
using Counts = std::map<std::string, long long>;

constexpr double kApart = 0.08;
// How long the tap step holds a finger down.
constexpr double kHeld = 0.05;

// What a round moved: the server's calls (game-server commands; a payment is its receipt's
// credit) and the ledger's figures as the server holds them.
struct Moved {
    Counts calls;
    Counts ledger;
};

// Which figures a round moved, and which way.
Counts directions(const Counts& moved)
{
    Counts signs;
    for (const auto& [name, change] : moved)
        signs[name] = change > 0 ? 1 : -1;
    return signs;
}

// A round that crossed a level has the level's rewards on top of the tap's work.
bool crossedALevel(const Moved& a, const Moved& b)
{
    return a.ledger.count("level") || b.ledger.count("level");
}

// `moved` moved each figure one tap moved, the same way.
bool movesAsOnce(const Counts& moved, const Counts& once)
{
    for (const auto& [name, change] : once)
        if (!moved.count(name) || (moved.at(name) > 0) != (change > 0))
            return false;
    return true;
}

std::string describe(const Counts& counts)
{
    std::string text;
    for (const auto& [name, count] : counts)
        text += fmt::format("{}{} {:+}", text.empty() ? "" : ", ", name, count);
    return text.empty() ? "nothing" : text;
}

// A paying button of the walk: how to bring it on screen and the control itself (looked up anew
// each round: a reloaded table makes new rows).
struct PayingButton {
    std::string name;
    std::string open; // script lines that bring it on screen
    std::function<View*()> find;
    // For a button whose work is done once per thing (a day's bonus, a neighbour's like, a running
    // construction): the script lines that bring a new thing under it before round `round` (0: the
    // single tap's, 1: the double tap's, 2: the triple tap's).
    std::function<std::string(int round)> anew = {};
    // Script lines that put its screen away after the walk.
    std::string close = {};
    // Whether what its walk left open is put away after it (a store tab's rows share one opening).
    bool leavesTheGarden = false;
    // A button there is one of for the day (the featured chapter, a free invite a day): one round of
    // three taps, in which each call that tap makes reaches the server once.
    bool single = false;
};

// A row of the store's table, scrolled into sight as a player's finger would (the phone shows
// fewer rows than a tab has).
MonetizationTile* storeRow(std::size_t index)
{
    auto panel = std::dynamic_pointer_cast<MonetizationView>(
        ViewManager::sharedInstance()->getPopupIfOpen(MonetizationView::kClassName));
    if (!panel || index >= panel->_pTiles.size())
        return nullptr;
    if (panel->tableView) {
        panel->tableView->scrollToRowAtIndexPath(
            { 0, static_cast<int>(index) }, TableViewScrollPosition::Middle, false);
        panel->tableView->layoutIfNeeded();
    }
    return panel->_pTiles[index].get();
}

View* crystalTier(std::size_t index)
{
    auto popup = std::dynamic_pointer_cast<NeedMoreCrystalPopup>(
        ViewManager::sharedInstance()->getPopupIfOpen(NeedMoreCrystalPopup::kClassName));
    return popup && index < popup->btnTier.size() ? popup->btnTier[index].get() : nullptr;
}

View* energyOffer(std::size_t index)
{
    auto offers = std::dynamic_pointer_cast<NotEnoughEnergyPopUp>(
        ViewManager::sharedInstance()->getPopupIfOpen(NotEnoughEnergyPopUp::kClassName));
    if (!offers || index >= offers->tiles.size() || !offers->tiles[index])
        return nullptr;
    return offers->tiles[index]->buyButton.get();
}

// The rows of the gold and the exchange tabs.
constexpr std::size_t kGoldRows = 6;
constexpr std::size_t kExchangeRows = 3;

const std::string kOpenGold = "tap id:topHud.goldButton\nwait state store.panel.rowCount 6 within 5\nadvance 1\n";
const std::string kOpenExchange = "tap id:store.tab.exchangeButton\nadvance 1\n";
const std::string kOpenEnergy = "tap id:closeButton\nadvance 1\ntap id:topHud.moreEnergyButton\n"
                                "wait view id:NotEnoughEnergyPopUp within 2\nadvance 1\n";
const std::string kOpenCrystals = "tap id:closeButton\nadvance 1\ntap id:topHud.timeCrystalButton\n"
                                  "wait view id:NeedMoreCrystalPopup within 2\nadvance 1\n";

// The money buttons, in an order that lets each be paid six times over from the player's purse:
// the gold packs first (every row of the gold tab), then what spends gold: every exchange row, the
// energy offers, the crystal packs (the third priced in silver the exchanges bought).
std::vector<PayingButton> payingButtons()
{
    const auto row = [](std::size_t i) {
        return [i]() -> View* {
            auto* tile = storeRow(i);
            return tile ? tile->buyButton.get() : nullptr;
        };
    };
    std::vector<PayingButton> buttons;
    for (std::size_t i = 0; i < kGoldRows; ++i)
        buttons.push_back({ fmt::format("gold pack {}", i + 1), i == 0 ? kOpenGold : "", row(i) });
    for (std::size_t i = 0; i < kExchangeRows; ++i)
        buttons.push_back({ fmt::format("exchange {}", i + 1), i == 0 ? kOpenExchange : "", row(i) });
    for (std::size_t i = 0; i < NotEnoughEnergyPopUp::kTiles; ++i)
        buttons.push_back(
            { fmt::format("energy offer {}", i + 1), i == 0 ? kOpenEnergy : "", [i] { return energyOffer(i); } });
    for (std::size_t i = 0; i < NeedMoreCrystalPopup::kTiers; ++i)
        buttons.push_back(
            { fmt::format("crystal pack {}", i + 1), i == 0 ? kOpenCrystals : "", [i] { return crystalTier(i); } });
    return buttons;
}

// A control found by the script's selector among the views shown.
std::function<View*()> shown(GameSession& session, std::string selector)
{
    return [&session, selector]() -> View* {
        auto view = session.context().shownView(selector);
        return view ? *view : nullptr;
    };
}

// The first control the selector finds that takes taps and is wholly in sight (an invited
// player's tile keeps its button, disabled; a tile cut by the list's edge is passed over).
std::function<View*()> firstTakingTaps(GameSession& session, std::string selector)
{
    return [&session, selector]() -> View* {
        Window* window = session.context().window();
        auto parsed = ViewSelector::parse(selector);
        if (!window || !parsed)
            return nullptr;
        for (View* view : parsed->findAll(*window)) {
            auto* control = dynamic_cast<Control*>(view);
            if (control && control->isEnabled() && session.context().touchPointOf(*view, selector))
                return view;
        }
        return nullptr;
    };
}

std::shared_ptr<NewsPaperController> newspaper()
{
    auto manager = NewsPaperManager::sharedInstanceIfMade();
    return manager ? manager->newsPaper() : nullptr;
}

// The newspaper's first featured decoration, its face's buy button.
View* featuredDecorationBuy()
{
    auto paper = newspaper();
    if (!paper || !paper->featureItemsController)
        return nullptr;
    const auto& rows = paper->featureItemsController->rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].decoration)
            if (auto tile = paper->featureItemsController->tileAt(i); tile && tile->frontShowing())
                return tile->fTileBuyButton.get();
    return nullptr;
}

// The daily bonus's claim: the button of the day that can be collected.
View* dailyBonusClaim()
{
    auto paper = newspaper();
    if (!paper || !paper->dailyBonusController)
        return nullptr;
    for (const auto& tile : paper->dailyBonusController->dailyBonusTiles)
        if (tile && tile->getBonusButton && !tile->getBonusButton->isHidden() && tile->getBonusButton->isEnabled())
            return tile->getBonusButton.get();
    return nullptr;
}

// The server's day the sending walk starts on, and the neighbours of the demo player, one for each
// round of a button that does its work once per neighbour.
constexpr long long kWalkDay = 1400000000;
const char* const kNeighbours[] = { "10002", "10003", "10004" };
// Free spots of the demo garden, one for a new pavilion each round.
const char* const kSpots[] = { "7 7", "4 7", "7 4" };

const std::string kHome = "tap bottomHud.backButton\nwait state visit.ownership 60001 within 20\nadvance 1\n";
const std::string kOpenSocial = "tap id:bottomHud.socialButton\nwait view SocialPopUp within 10\nadvance 1\n";
// A scene played to its result panel: every listed object found.
const std::string kToResultPanel = "scene-wait playing within 10\nadvance 1.5\n"
                                   "tap-listed all every 1\nadvance 3\nwait view id:FinalScorePanel within 10\n"
                                   "advance 3\n";
const std::string kCloseSocial = "tap id:socialDone\nadvance 1\n";
const std::string kLeaveEdit = "tap id:upgradeClose\nadvance 1\ngarden-press bar.homeButton\nadvance 1\n";
const std::string kOpenUpgrade = "tap id:bottomHud.buildButton\nadvance 2\ntap id:drawer.edit\nadvance 1\n"
                                 "garden-tap 2 2\nadvance 0.5\ntap id:upgradeButton\n"
                                 "wait view id:UpgradeBuildingPopUp within 10\nadvance 1\n";
const std::string kOpenNews = "tap id:bottomHud.newsButton\nwait state newspaper.open true within 5\nadvance 3.5\n"
                              "wait state dailyBonus.featured.0.side front within 20\nadvance 1\n";
// The buttons that send, or spend beyond the store: the newspaper's featured buy, the daily bonus,
// gifts, a free invite and the invite by play ID, likes, the material request, a missing
// material's purchase, the finish-all offer, the result panel's replay and the featured chapter's
// buy. Each sends once; those whose work is done once per thing get a new thing for each round.
std::vector<PayingButton> sendingButtons(GameSession& session, bool pad)
{
    std::vector<PayingButton> buttons;
    buttons.push_back({ "the newspaper's featured buy", kOpenNews, featuredDecorationBuy });
    buttons.push_back({ "the daily bonus's claim", kOpenNews, dailyBonusClaim, [](int round) {
                           // Each round a day later: the return from the background opens the
                           // newspaper on it.
                           if (round == 0)
                               return std::string("wait state dailyBonus.ready true within 10\n");
                           return fmt::format("server clock {}\nbackground\nadvance 1\nforeground\n"
                                              "wait state newspaper.open true within 10\nadvance 3.5\n"
                                              "wait state dailyBonus.ready true within 10\nadvance 1\n",
                               kWalkDay + round * 86400);
                       } });
    buttons.push_back({ "gift sending", kOpenSocial + "social tab 8\nwait state gifts.open true within 20\nadvance 1\n",
        shown(session, "id:giftSend"),
        [](int round) {
            return fmt::format(
                "gifts pick 1\ngifts neighbour {}\nwait state gifts.sendEnabled true within 5\n", kNeighbours[round]);
        },
        kCloseSocial });
    buttons.push_back({ "invite", kOpenSocial + "social tab 4\nadvance 1\n",
        firstTakingTaps(session, "id:freeInvite.invite"), {}, kCloseSocial });
    buttons.back().single = true;
    buttons.push_back({ "the featured chapter's buy", "select-panel 102\nadvance 1\ntap id:featuredTab\nadvance 1\n",
        shown(session, "id:adChapter.buy") });
    buttons.back().single = true;
    buttons.push_back(
        { "invite by play ID", kOpenSocial + "social tab 4\nadvance 1\n", shown(session, "id:freeInvites.add"),
            [](int round) {
                return fmt::format("tap id:freeInvites.field\nsocial type TS{}\nadvance 0.5\n", kNeighbours[round]);
            },
            kCloseSocial });
    buttons.push_back({ "like", "", shown(session, "id:visitBanner.like"),
        [](int round) {
            return (round > 0 ? kHome : std::string())
                + fmt::format("visit {} 2\nwait state visit.ownership 60002 within 20\nadvance 1\n"
                              "tap visitReward.ok\nadvance 0.5\n",
                    kNeighbours[round]);
        },
        kHome });
    // The pavilion's upgrade popup, on every device by the finger's way through the drawer's edit
    // mode: the edit popover over the pavilion on the top row comes inside the screen.
    const std::string& openUpgrade = kOpenUpgrade;
    const std::string& closeUpgrade = kLeaveEdit;
    // Bricks and timber short by two each: each round buys one for gold, the bricks first.
    buttons.push_back({ "a missing material's purchase", openUpgrade,
        firstTakingTaps(session, "layout:UpgradeBuildingPopUp/id:buyGold"),
        [](int) { return std::string("advance 0.5\n"); }, closeUpgrade });
    buttons.push_back({ "material request", openUpgrade, shown(session, "id:materialGiftSend"),
        [](int round) {
            return fmt::format("materials ask 2\nwait state materials.pictures 2 within 10\nmaterials neighbour {}\n"
                               "advance 0.5\n",
                kNeighbours[round]);
        },
        "tap id:giftSentOk\nadvance 0.5\nmaterials back\nadvance 0.5\n" + closeUpgrade });
    buttons.push_back({ "the finish-all offer", "",
        shown(session, "layout:CompleteAllConstructionPopup/id:submitButton"), [](int round) {
            return fmt::format("force-garden-mode create 1201\nadvance 1\ngarden-drag preview {}\n"
                               "garden-press placement.acceptButton\nwait notification activateIsoLayer within 20\n"
                               "advance 0.5\ngarden-press placement.cancelButton\nadvance 1\nfinish-all-offer\n"
                               "wait view layout:CompleteAllConstructionPopup within 2\n",
                kSpots[round]);
        } });
    buttons.push_back({ "replay", "", shown(session, "layout:FinalScorePanel/id:playAgainButton"),
        [pad](int round) {
            // The first round plays the scene from the garden (a phone's tile takes a tap to come
            // forward and one to play); the others play what the last replay started, each to its
            // result panel.
            return (round == 0 ? std::string("select-panel 101\nadvance 1\n")
                               + (pad ? "" : "tap id:tilePlay-1001\nadvance 1\n")
                               + "tap id:tilePlay-1001\nadvance 0.5\ndialogue close within 20\n"
                               : std::string())
                + kToResultPanel;
        },
        kToResultPanel + "tap id:returnToGardenButton\nadvance 5\n" });
    for (PayingButton& button : buttons)
        button.leavesTheGarden = true;
    return buttons;
}

// The walk on one device's game session against the local server.
class DoubleTapWalk {
public:
    DoubleTapWalk(GameSession& session, DevServerProcess& server)
        : m_session(session)
        , m_server(server)
    {
    }

    // The work a tap starts has ended: no action running, no payment unanswered or uncredited.
    bool workDone() const
    {
        auto actions = ActionManager::sharedInstance();
        if (actions && actions->runningCount() > 0)
            return false;
        if (auto store = std::dynamic_pointer_cast<LocalPurchaseStore>(PurchaseStore::defaultQueue()))
            if (!store->unfinished().empty())
                return false;
        auto observer = PaymentTransactionObserver::sharedInstance();
        return !observer || (!observer->isCrediting() && observer->pendingReceipts().entries().empty());
    }

    // Taps `button` `taps` times 80 ms apart, waits for its work to end, and answers what moved (empty
    // `failure` when the round could be played).
    // How the taps come. With the answers between, the server's answers to one tap come before
    // the next (the local server answers in milliseconds); else all taps come before any answer.
    // The mouse's clicks come as the window system reports them, through the window host's input.
    enum class Way { TapsBeforeAnswers, TapsAnsweredBetween, ClicksAnsweredBetween };

    // Taps `button` `taps` times 80 ms apart, waits for its work to end, and answers what moved
    // (empty `failure` when the round could be played).
    Moved round(const PayingButton& button, int taps, Way way, std::string& failure)
    {
        Moved moved;
        View* control = button.find();
        if (!control) {
            failure = button.name + " is not on screen";
            return moved;
        }
        putAwayOver(*control);
        const Counts ledgerBefore = ledger(failure);
        const std::size_t logBefore = logSize();
        auto point = m_session.context().touchPointOf(*control, button.name);
        if (!point) {
            failure = point.error();
            return moved;
        }
        const auto click = [&](InputEvent::Kind kind) {
            InputEvent event;
            event.kind = kind;
            event.position = *point;
            static_cast<HeadlessDriver&>(m_session.host().driver()).inject(event);
            m_session.host().pumpEvents();
        };
        if (way == Way::TapsBeforeAnswers) {
            if (Status s = m_session.step(fmt::format("tap {},{} taps {} apart {}", point->x, point->y, taps, kApart));
                !s) {
                failure = s.error();
                return moved;
            }
        } else {
            for (int i = 0; i < taps; ++i) {
                if (i > 0)
                    m_session.context().advance(kApart - kHeld);
                if (way == Way::ClicksAnsweredBetween) {
                    click(InputEvent::Kind::MouseDown);
                    RunLoop::main().advance(kHeld);
                    click(InputEvent::Kind::MouseUp);
                    m_session.context().pump();
                } else if (Status s = m_session.step(fmt::format("tap {},{}", point->x, point->y)); !s) {
                    failure = s.error();
                    return moved;
                }
            }
        }
        settle();
        moved.calls = callsSince(logBefore);
        const Counts ledgerAfter = ledger(failure);
        for (const auto& [name, value] : ledgerAfter)
            if (long long change = value - (ledgerBefore.count(name) ? ledgerBefore.at(name) : 0); change != 0)
                moved.ledger[name] = change;
        return moved;
    }

    // One tap's round, then two taps' and three taps': the walk's verdict on `button`, empty when
    // every round moved what the single tap moved.
    // `ways`: how many of the ways of tapping to play (all three by default).
    std::string check(const PayingButton& button, int ways = 3)
    {
        if (!button.open.empty())
            if (auto outcome = m_session.runScript(button.open); !outcome.ok())
                return "opening " + button.name + ": " + outcome.message;
        std::string verdict = button.single ? checkSingle(button)
            : button.anew                   ? checkAnew(button)
                                            : checkAgain(button, ways);
        if (!button.close.empty())
            if (auto outcome = m_session.runScript(button.close); !outcome.ok())
                verdict += "closing " + button.name + ": " + outcome.message + "\n";
        // The next button's walk starts on the bare garden.
        if (button.leavesTheGarden) {
            ViewManager::sharedInstance()->closeShownPopups();
            m_session.context().advance(1);
        }
        return verdict;
    }

    // The rounds of a button tapped again as it stands.
    std::string checkAgain(const PayingButton& button, int ways)
    {
        std::string failure;
        const Moved once = round(button, 1, Way::TapsBeforeAnswers, failure);
        if (!failure.empty())
            return failure;
        if (once.calls.empty())
            return button.name + ": one tap called nothing";
        std::string verdict;
        const std::pair<Way, const char*> kWays[] = { { Way::TapsBeforeAnswers, "" },
            { Way::TapsAnsweredBetween, " (answered between)" }, { Way::ClicksAnsweredBetween, " (mouse clicks)" } };
        for (int w = 0; w < ways; ++w) {
            const auto& [way, how] = kWays[w];
            for (int taps : { 2, 3 }) {
                if (way == Way::ClicksAnsweredBetween && (taps == 3 || !mouse))
                    continue;
                const Moved more = round(button, taps, way, failure);
                if (!failure.empty())
                    return failure;
                if (more.calls != once.calls)
                    verdict += fmt::format("{}: {} taps{} called {}, one tap {}\n", button.name, taps, how,
                        describe(more.calls), describe(once.calls));
                if (crossedALevel(more, once) ? !movesAsOnce(more.ledger, once.ledger) : more.ledger != once.ledger)
                    verdict += fmt::format("{}: {} taps{} moved the ledger {}, one tap {}\n", button.name, taps, how,
                        describe(more.ledger), describe(once.ledger));
            }
        }
        return verdict;
    }

    std::string checkSingle(const PayingButton& button)
    {
        std::string failure;
        const Moved moved = round(button, 3, Way::TapsBeforeAnswers, failure);
        if (!failure.empty())
            return failure;
        if (moved.calls.empty())
            return button.name + ": three taps called nothing";
        for (const auto& [name, count] : moved.calls)
            if (count != 1)
                return fmt::format("{}: 3 taps called {}", button.name, describe(moved.calls));
        return "";
    }

    // The rounds of a button whose work is done once per thing, each on a new thing: the calls as
    // one tap's; the ledger's figures moved the same way (a later day's bonus is larger).
    std::string checkAnew(const PayingButton& button)
    {
        std::string failure;
        Moved once;
        std::string verdict;
        std::vector<std::string> before;
        for (const auto& popup : ViewManager::sharedInstance()->popupsOnScreen())
            before.push_back(popup->className());
        for (int taps : { 1, 2, 3 }) {
            // What the last round opened (a collected bonus's popup, a level's) is closed; the
            // screens the walk opened stay.
            if (taps > 1) {
                auto views = ViewManager::sharedInstance();
                for (const auto& popup : views->popupsOnScreen())
                    if (!std::count(before.begin(), before.end(), popup->className()))
                        views->closePopup(popup->className());
                m_session.context().advance(1);
            }
            if (auto outcome = m_session.runScript(button.anew(taps - 1)); !outcome.ok())
                return fmt::format("bringing a new thing under {} for {} taps: {}", button.name, taps, outcome.message);
            // The triple tap with the server's answers let in between the taps: the second and
            // third come after the first's work has ended.
            const Way way = taps == 3 ? Way::TapsAnsweredBetween : Way::TapsBeforeAnswers;
            const char* how = taps == 3 ? " (answered between)" : "";
            const Moved moved = round(button, taps, way, failure);
            if (!failure.empty())
                return failure;
            if (taps == 1) {
                once = moved;
                if (once.calls.empty())
                    return button.name + ": one tap called nothing";
                continue;
            }
            if (moved.calls != once.calls)
                verdict += fmt::format("{}: {} taps{} called {}, one tap {}\n", button.name, taps, how,
                    describe(moved.calls), describe(once.calls));
            if (directions(moved.ledger) != directions(once.ledger))
                verdict += fmt::format("{}: {} taps{} moved the ledger {}, one tap {}\n", button.name, taps, how,
                    describe(moved.ledger), describe(once.ledger));
        }
        return verdict;
    }

    // What the server calls when nobody taps (clocks, feeds): left out of every round.
    void learnBackground()
    {
        const std::size_t before = logSize();
        m_session.context().advance(10);
        for (const auto& [name, count] : callsSince(before))
            m_background.insert(name);
    }

private:
    // What the last round's answer opened over `control` (a bought item's popup, a collected
    // bonus's) put away as a player would, by its OK or close button.
    void putAwayOver(View& control)
    {
        auto views = ViewManager::sharedInstance();
        Window* window = m_session.context().window();
        for (int i = 0; i < 6 && views && window && !m_session.context().touchPointOf(control, "the button"); ++i) {
            View* hit = window->hitTest(control.convertPointTo(control.bounds().center(), nullptr));
            std::shared_ptr<BasePanel> over;
            for (const auto& popup : views->popupsOnScreen())
                if (popup->view() && hit && hit->isDescendantOf(popup->view().get())
                    && !control.isDescendantOf(popup->view().get()))
                    over = popup;
            if (!over)
                return;
            View* button = nullptr;
            for (const char* id : { "okButton", "closeButton" })
                if (auto found = m_session.context().shownView("layout:" + over->className() + "/id:" + id);
                    !button && found)
                    button = *found;
            if (!button || !m_session.context().tapView(button, over->className() + "'s button"))
                views->closePopup(over->className());
            m_session.context().advance(1);
        }
    }

    void settle()
    {
        // The answers' follow-ups (a reloaded table, a credited receipt), and a double tap's interval
        // so the next round's first tap is a first tap.
        auto status = m_session.context().waitUntil([this] { return workDone(); }, 30, "the taps' work");
        ASSERT_TRUE(status) << status.error();
        m_session.context().advance(1);
        status = m_session.context().waitUntil([this] { return workDone(); }, 30, "the taps' work");
        ASSERT_TRUE(status) << status.error();
    }

    std::size_t logSize()
    {
        auto log = m_server.requestLog();
        return log ? log->size() : 0;
    }

    // The game-server commands the server heard since entry `from` of its log.
    Counts callsSince(std::size_t from)
    {
        Counts calls;
        auto log = m_server.requestLog();
        if (!log)
            return calls;
        for (std::size_t i = from; i < log->size(); ++i) {
            const Json& entry = (*log)[i];
            std::vector<std::string> names;
            if (entry.contains("calls")) {
                for (const Json& call : entry["calls"])
                    names.push_back(call.value("command", ""));
            } else if (entry.contains("command")) {
                names.push_back(entry.value("command", ""));
            }
            for (const std::string& name : names)
                if (!name.empty() && !m_background.count(name))
                    ++calls[name];
        }
        return calls;
    }

    // The ledger's figures as the server holds them; the step itself fails when the client shows
    // other figures.
    Counts ledger(std::string& failure)
    {
        const std::size_t printed = m_session.output().size();
        if (Status s = m_session.step("ledger"); !s) {
            failure = "the ledger: " + s.error();
            return {};
        }
        const std::string line = m_session.output().substr(printed);
        Counts figures;
        const Json held = Json::parse(line.substr(0, line.find('\n')))["ledger"]["server"];
        for (const auto& [name, value] : held.items())
            if (value.is_number_integer())
                figures[name] = value.get<long long>();
        return figures;
    }

    GameSession& m_session;
    DevServerProcess& m_server;
    std::set<std::string> m_background;

public:
    // Also two mouse clicks (a retina phone's window has no mouse in this walk yet).
    bool mouse = true;
};

struct WalkDevice {
    const char* name;
    const char* device;
    bool mouse = true;
};

void PrintTo(const WalkDevice& d, std::ostream* os)
{
    *os << d.name;
}

class DoubleTapWalkTest : public GameSessionFixture, public ::testing::WithParamInterface<WalkDevice> {
protected:
    GameSessionOptions sessionOptions() const override
    {
        GameSessionOptions options;
        options.device = GetParam().device;
        return options;
    }

    void toReadyGarden()
    {
        auto outcome = session().runScript(
            "server player cans\nstart\nwait notification system_ready\nclose-start-popups\nadvance 2\n");
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    }
};

// Every money button of the store and the energy offers, tapped once, twice and three times 80 ms
// apart, calls the server and moves the ledger as one tap does.
TEST_P(DoubleTapWalkTest, EveryPayingButtonDoesOneTapsWorkForTwoOrThreeTaps)
{
    toReadyGarden();
    DoubleTapWalk walk(session(), server());
    walk.mouse = GetParam().mouse;
    walk.learnBackground();
    for (const PayingButton& button : payingButtons()) {
        SCOPED_TRACE(button.name);
        EXPECT_EQ(walk.check(button), "");
    }
}

// Every button that sends or spends beyond the store (featured items, the daily bonus, gifts,
// invites, likes, materials, the finish-all offer, replay), tapped once, twice and three times
// 80 ms apart, calls the server and moves the ledger as one tap does.
TEST_P(DoubleTapWalkTest, EverySendingButtonDoesOneTapsWorkForTwoOrThreeTaps)
{
    auto outcome = session().runScript(fmt::format("server player cans\nserver clock {}\nstart\n"
                                                   "wait notification system_ready\nclose-start-popups\nadvance 2\n",
        kWalkDay));
    ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    // What they spend is more gold than the player has: a gold pack first.
    auto bought = session().runScript(kOpenGold
        + "store next purchased\nstore buy 5\nadvance 3\ntap id:store.tab.exchangeButton\nadvance 1\n"
          "store exchange 3\nadvance 3\ntap id:closeButton\nadvance 1\n");
    ASSERT_TRUE(bought.ok()) << bought.message;
    DoubleTapWalk walk(session(), server());
    walk.mouse = GetParam().mouse;
    walk.learnBackground();
    for (const PayingButton& button : sendingButtons(session(), std::string(GetParam().device) == "ipad")) {
        SCOPED_TRACE(button.name);
        EXPECT_EQ(walk.check(button), "");
    }
}

// A paying control made the way the next one would be (a plain button whose action starts a
// server call) is held by the toolkit without a word of its own; one that takes touches by hand
// outside the controls' path is not, and the walk names it.
class PlantedExchange : public View {
public:
    explicit PlantedExchange(const Rect& frame)
        : View(frame)
    {
        setUserInteractionEnabled(true);
        setAccessibilityIdentifier("plantedExchange");
    }
    void touchesEnded(const TouchList&) override { exchange(); }

    static void exchange()
    {
        ActionManager::sharedInstance()->execute<HOGShopBuyItemDataAction>(MonetizationTile::kExchangeActionId, {},
            { .kind = PurchaseKind::Pack,
                .itemId = "11",
                .quantity = "1",
                .source = MonetizationTile::kExchangeSource,
                .spending = SpendingKind::Exchange,
                .ybl = "5" });
    }
};

TEST_P(DoubleTapWalkTest, APlantedButtonWithoutTheGuardFailsTheWalkAndAPlainButtonPassesIt)
{
    toReadyGarden();
    Window* window = session().context().window();
    ASSERT_NE(window, nullptr);
    View* root = window->rootViewController() ? window->rootViewController()->view().get() : nullptr;
    ASSERT_NE(root, nullptr);
    const Rect bounds = root->bounds();
    auto planted = std::make_shared<PlantedExchange>(Rect(bounds.size.width / 2 - 40, bounds.size.height / 2, 80, 40));
    auto button = std::make_shared<Button>(Rect(bounds.size.width / 2 - 40, bounds.size.height / 2 + 60, 80, 40));
    button->addTarget([](Control&) { PlantedExchange::exchange(); }, ControlEventTouchUpInside);
    root->addSubview(planted);
    root->addSubview(button);

    DoubleTapWalk walk(session(), server());
    walk.mouse = GetParam().mouse;
    walk.learnBackground();
    // A plain button whose action calls the server passes the walk without a word of its own;
    // the planted view fails it: its second tap pays again (or the client's bars fall behind the
    // server's record, which the ledger names).
    EXPECT_EQ(walk.check({ "plain button", "", [&] { return button.get(); } }, 1), "");
    const std::string unguarded = walk.check({ "planted view", "", [&] { return planted.get(); } }, 1);
    EXPECT_TRUE(
        unguarded.find("planted view: 2 taps called shop.buyItems +2, one tap shop.buyItems +1") != std::string::npos
        || unguarded.find("the bars and the server's record differ") != std::string::npos)
        << unguarded;
    // The same, walked as a sending button is: a new thing under it each round, or one round of
    // three taps where there is one thing.
    PayingButton anew { "planted view", "", [&] { return planted.get(); },
        [](int) { return std::string("advance 0.1\n"); } };
    const std::string eachAnew = walk.check(anew);
    EXPECT_TRUE(
        eachAnew.find("planted view: 2 taps called shop.buyItems +2, one tap shop.buyItems +1") != std::string::npos
        || eachAnew.find("the bars and the server's record differ") != std::string::npos)
        << eachAnew;
    PayingButton single { "planted view", "", [&] { return planted.get(); } };
    single.single = true;
    const std::string once = walk.check(single);
    EXPECT_TRUE(once.find("planted view: 3 taps called shop.buyItems +3") != std::string::npos
        || once.find("the bars and the server's record differ") != std::string::npos)
        << once;
}

// The upgrade popup's button (the instant one when materials are short): a button a player
// taps once for each stage, so each round is a new stage's. One tap's round (stage 1 to 2) calls
// what the double tap's (2 to 3) and the triple tap's (3 to 4) call, and each takes the gold the
// popup showed.
View* upgradeButton()
{
    auto popup = std::dynamic_pointer_cast<UpgradeBuildingPopUp>(
        ViewManager::sharedInstance()->getPopupIfOpen(UpgradeBuildingPopUp::kClassName));
    if (!popup)
        return nullptr;
    return (popup->m_upgradeInstantlyButton && !popup->m_upgradeInstantlyButton->isHidden()
            ? popup->m_upgradeInstantlyButton
            : popup->m_upgradeButton)
        .get();
}

TEST_P(DoubleTapWalkTest, TheUpgradeIsSentOnceForTwoOrThreeTaps)
{
    toReadyGarden();
    DoubleTapWalk walk(session(), server());
    // Three stages' instant upgrades cost more gold than the player has: a gold pack first.
    auto bought = session().runScript(
        kOpenGold + "store next purchased\nstore buy 2\nadvance 3\ntap id:closeButton\nadvance 1\n");
    ASSERT_TRUE(bought.ok()) << bought.message;
    walk.learnBackground();
    const PayingButton upgrade { "the pavilion's upgrade", "force-upgrade 1201\n", upgradeButton };
    Counts once;
    for (int taps : { 1, 2, 3 }) {
        SCOPED_TRACE(fmt::format("{} taps", taps));
        auto opened = session().runScript(upgrade.open);
        ASSERT_TRUE(opened.ok()) << opened.message;
        auto popup = std::dynamic_pointer_cast<UpgradeBuildingPopUp>(
            ViewManager::sharedInstance()->getPopupIfOpen(UpgradeBuildingPopUp::kClassName));
        ASSERT_NE(popup, nullptr);
        const long long price = popup->m_purchaseAmount;
        std::string failure;
        const Moved moved = walk.round(upgrade, taps, DoubleTapWalk::Way::TapsBeforeAnswers, failure);
        ASSERT_EQ(failure, "");
        ASSERT_EQ(moved.calls.count("museum.upgradeStage"), 1u) << describe(moved.calls);
        EXPECT_EQ(moved.calls.at("museum.upgradeStage"), 1) << describe(moved.calls);
        EXPECT_EQ(moved.ledger.count("gold") ? -moved.ledger.at("gold") : 0, price) << describe(moved.ledger);
        EXPECT_EQ(ViewManager::sharedInstance()->getPopupIfOpen(UpgradeBuildingPopUp::kClassName), nullptr);
        if (taps == 1)
            once = moved.calls;
        else
            EXPECT_EQ(describe(moved.calls), describe(once));
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, DoubleTapWalkTest,
    ::testing::Values(
        WalkDevice { "ipad", "ipad" }, WalkDevice { "phone", "phone1x" }, WalkDevice { "retinaPhone", "phone", false }),
    [](const ::testing::TestParamInfo<WalkDevice>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tessaly::test
