#include "support/GameSession.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sstream>
#include <string>
#include <vector>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;

class SceneUnlockSession : public GameSessionFixture { };

// The selection opens on the running offer of the lantern festival (two premium scenes at 8),
// which the demo player's 50 gold buy for 16: the call reaches the server as "shop.buyItems" kind
// "10" from the featured source, the chapter and both its scenes are unlocked on both sides, and
// the unlocked popup's play button reopens the panel on it, where a premium scene starts at once
// without a lock popup.
TEST_F(SceneUnlockSession, AFeaturedChapterIsBoughtWithItsPremiumScenes)
{
    const char* script = R"(start
wait notification system_ready
close-start-popups
advance 2
select-panel
advance 1
expect view id:featuredTabSelected
tap id:adChapter.buy
advance 2
expect view id:ChapterUnlockedPopup
tap id:chapterUnlocked.playNow
advance 2
expect view id:tile-1201
tap id:tilePlay-1201
advance 0.5
server-calls shop.buyItems
state popups
)";
    auto outcome = session().runScript(script);
    ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    std::vector<Json> buys;
    Json popups;
    std::istringstream lines(session().output());
    for (std::string line; std::getline(lines, line);) {
        Json parsed = Json::parse(line, nullptr, false);
        if (parsed.contains("command"))
            buys.push_back(parsed["arguments"]);
        else if (parsed.contains("popups"))
            popups = parsed["popups"];
    }
    ASSERT_EQ(buys.size(), 1u) << session().output();
    EXPECT_EQ(buys[0][0], "10");
    EXPECT_EQ(buys[0][1], "104");
    EXPECT_EQ(buys[0][5], "featued_story");
    for (const auto& name : popups)
        EXPECT_NE(name, "LockPremiumScenePopUp") << session().output();
    auto state = session().server().playerState();
    ASSERT_TRUE(state) << state.error();
    EXPECT_EQ((*state)["user"]["real_cash"], "34") << state->dump(); // 50 - 16
    std::vector<std::pair<int, int>> unlocked;
    for (const auto& item : (*state)["unlocked_items"])
        unlocked.emplace_back(item["item_type"].get<int>(), item["item_id"].get<int>());
    for (const auto& wanted : { std::pair { 3, 104 }, std::pair { 2, 1201 }, std::pair { 2, 1202 } })
        EXPECT_NE(std::find(unlocked.begin(), unlocked.end(), wanted), unlocked.end()) << wanted.second;
}

} // namespace
} // namespace tessaly::test
