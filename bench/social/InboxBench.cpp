// The messages popup over an inbox of 10,000 gifts, against the demo player's inbox of seven
// requests, each in a game of its own in this process against the local server, in turns.
// Each round starts the game to its ready garden (the start's popups closed), then opens the
// social popup on its messages tab as the bar's button does and times the open until the inbox
// the popup asks for again is in and its tables show it: what the player waits for. Then the
// popup closes and the gift list is let go: the heap it gave back over the gifts is what one gift
// costs where it is kept (the friend model's list, with whatever of the reply it holds on to).
#include "Alternating.h"
#include "BenchSummary.h"

#include "foundation/HeapSettings.h"
#include "foundation/Value.h"
#include "server/NetController/NetController.h"
#include "server/actionInterface/ActionManager.h"
#include "shell/ViewManager.h"
#include "social/FriendModel.h"
#include "social/MessageViewController.h"
#include "social/SocialPopUp.h"
#include "support/GameSession.h"
#include "ui/TableView.h"
#include "ui/Window.h"
#include "window/WindowHost.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace tessaly;
using Json = nlohmann::json;

namespace {

const int kGifts = bench::smoke() ? 100 : 10000;
const int kRounds = bench::rounds(5);
// The neighbours the gifts come from.
constexpr int kSenders = 100;

// The demo inbox with its gifts repeated to `gifts` in all, each its own request from one of
// kSenders neighbours; none: the demo inbox as it is.
std::string inboxReply(int gifts)
{
    std::ifstream in(test::DevServerProcess::demoContentFolder() / "replies" / "requests.get.json");
    std::stringstream text;
    text << in.rdbuf();
    Json reply = Json::parse(text.str(), nullptr, false);
    if (gifts == 0 || reply.is_discarded())
        return reply.is_discarded() ? std::string() : reply.dump();
    Json& list = reply["payload"]["requestInboxVOList"];
    std::vector<Json> samples;
    Json others = Json::array();
    // A typed object is {"$class": name, ...members}.
    for (const Json& request : list) {
        if (request.value("request_type", -1) == 1)
            samples.push_back(request);
        else
            others.push_back(request);
    }
    if (samples.empty())
        return {};
    for (int i = 0; i < gifts; ++i) {
        Json gift = samples[std::size_t(i) % samples.size()];
        gift["request_id"] = 100000 + i;
        gift["sender"]["uid"] = std::to_string(50000 + i % kSenders);
        // Each copy is an object of its own, not a reference back to the first.
        gift.erase("$id");
        gift["sender"].erase("$id");
        others.push_back(gift);
    }
    list = others;
    return reply.dump();
}

struct Open {
    double seconds = 0; // the tap to the reloaded inbox shown
    double shown = 0; // the tap to the popup on screen with the rows in sight
    double bytesPerGift = 0;
    std::size_t gifts = 0;
    std::string error;
};

std::size_t heapInUse()
{
    HeapSettings::returnFreedHeap();
    return mallinfo2().uordblks;
}

Open openMessages(int gifts)
{
    Open open;
    test::GameSessionOptions options;
    options.manualClock = false;
    test::GameSession session(options);
    if (Status booted = session.boot(); !booted) {
        open.error = "boot: " + booted.error();
        return open;
    }
    const std::string reply = inboxReply(gifts);
    if (reply.empty() || !session.server().writeReply("requests.get", reply)) {
        open.error = "the inbox could not be written";
        return open;
    }
    if (auto ready = session.runToReady(); !ready) {
        open.error = "start: " + ready.error();
        return open;
    }
    auto friends = FriendModel::sharedInstance();
    auto net = NetController::instance();
    auto actions = ActionManager::sharedInstance();
    auto views = ViewManager::sharedInstance();
    if (!friends || !net || !actions || !views) {
        open.error = "the game has no friend model, network or view manager";
        return open;
    }
    if (gifts > 0 && friends->giftsList().size() < std::size_t(gifts)) {
        open.error = "the start loaded " + std::to_string(friends->giftsList().size()) + " gifts";
        return open;
    }
    // Nothing of the start may still be on its way.
    session.loop().runUntil([&] { return net->runningCallCount() == 0 && actions->runningCount() == 0; }, 30);
    auto asked = [&] {
        auto log = session.server().requestsFor("requests.get");
        return log ? log->size() : std::size_t(0);
    };
    const std::size_t before = asked();
    const auto start = std::chrono::steady_clock::now();
    views->showSocialPopup(
        Value::dictionary({ { SocialPopUp::kIndexKey, Value::integer(SocialPopUp::kMessagesTab) } }));
    // On screen: the popup with its messages tab laid out over the gifts the game already holds,
    // its table's cells made for the rows in sight (the reload it asked for still on its way).
    session.loop().pump();
    session.host().window().layoutIfNeeded();
    open.shown = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (auto popup = std::dynamic_pointer_cast<SocialPopUp>(views->getPopupIfOpen(SocialPopUp::kClassName)); !popup
        || !popup->messageViewController || !popup->messageViewController->giftsTable
        || (gifts > 0 && popup->messageViewController->giftsTable->visibleCells().empty())) {
        open.error = "the messages tab did not show its gifts at once";
        return open;
    }
    const bool done = session.loop().runUntil(
        [&] { return net->runningCallCount() == 0 && actions->runningCount() == 0 && asked() > before; }, 30);
    open.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!done || !views->getPopupIfOpen(SocialPopUp::kClassName)) {
        open.error = "the messages popup did not open with its inbox";
        return open;
    }
    views->closePopup(SocialPopUp::kClassName);
    session.loop().runUntil([] { return false; }, 0.2);
    open.gifts = friends->giftsList().size();
    const std::size_t with = heapInUse();
    friends->setGiftsList({});
    const std::size_t without = heapInUse();
    open.bytesPerGift = open.gifts ? double(with > without ? with - without : 0) / double(open.gifts) : 0;
    return open;
}

struct Round {
    Open demo;
    Open many;
};
std::vector<Round> g_rounds;

void BM_MessagesPopupOpen(benchmark::State& state)
{
    for (auto _ : state) {
        Round round;
        round.demo = openMessages(0);
        if (!round.demo.error.empty()) {
            state.SkipWithError(("the demo inbox: " + round.demo.error).c_str());
            return;
        }
        round.many = openMessages(kGifts);
        if (!round.many.error.empty()) {
            state.SkipWithError((std::to_string(kGifts) + " gifts: " + round.many.error).c_str());
            return;
        }
        state.SetIterationTime(round.many.seconds);
        g_rounds.push_back(round);
    }
}

BENCHMARK(BM_MessagesPopupOpen)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

template <class Field> void printSeries(const char* label, Field field, const char* unit)
{
    std::vector<double> values;
    for (const Round& round : g_rounds)
        values.push_back(field(round));
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    std::printf("%s %.3f%s (", label, sorted[sorted.size() / 2], unit);
    for (std::size_t i = 0; i < values.size(); ++i)
        std::printf("%s%.3f", i ? ", " : "", values[i]);
    std::printf(")\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (!bench::runNamedBenchmarks(&argc, argv))
        return 1;
    if (g_rounds.empty())
        return 0;
    if (g_rounds.size() != std::size_t(kRounds)) {
        std::printf("\nAn open failed (see above): no figures.\n");
        return 1;
    }
    std::printf("\nThe messages popup opened by its tab until its inbox is in again, %d rounds in turns (medians; "
                "each round's in brackets):\n",
        kRounds);
    printSeries(
        "  the demo inbox (seven requests):", [](const Round& r) { return r.demo.seconds; }, " s");
    printSeries(("  " + std::to_string(kGifts) + " gifts:").c_str(), [](const Round& r) { return r.many.seconds; },
        " s (goal: at most 0.1 s)");
    printSeries(
        "  the tap to the popup on screen with its rows in sight, the demo inbox:",
        [](const Round& r) { return r.demo.shown; }, " s");
    printSeries(("  the same, " + std::to_string(kGifts) + " gifts:").c_str(),
        [](const Round& r) { return r.many.shown; }, " s");
    printSeries(
        "  the heap one gift keeps:", [](const Round& r) { return r.many.bytesPerGift; },
        " bytes (goal: at most 1024)");
    return 0;
}
