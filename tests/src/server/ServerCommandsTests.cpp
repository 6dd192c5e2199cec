// The table of the server's commands: every row's name leads back to its row, no name is kept
// twice, and a change the game may send again is a choice made in its row, not a drift.

#include "server/ServerCommands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tessaly {
namespace {

TEST(ServerCommandsTest, EveryNameLeadsBackToItsRowAndNoNameIsKeptTwice)
{
    std::set<std::string> names;
    for (const ServerCommandRow& row : kServerCommands) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(commandNamed(row.name), row.command);
        EXPECT_STREQ(commandName(row.command), row.name);
        EXPECT_TRUE(names.insert(row.name).second) << "named twice";
        // "service.method", as the gateway and the reply fixtures' file names take it apart.
        const std::string name = row.name;
        const auto dot = name.find('.');
        EXPECT_TRUE(dot != std::string::npos && dot > 0 && dot + 1 < name.size()
            && name.find('.', dot + 1) == std::string::npos);
    }
    for (const char* unknown : { "", "shop", "shop.buyitems", "shop.buyItems ", "test.getEcho" })
        EXPECT_EQ(commandNamed(unknown), std::nullopt) << unknown;
}

TEST(ServerCommandsTest, TheOnlyChangeTheGameSendsAgainIsTheBlitzLoadAndNoReadIsHeldBack)
{
    std::vector<std::string> resentChanges;
    std::vector<std::string> heldReads;
    for (const ServerCommandRow& row : kServerCommands) {
        if (isChange(row.command) && isSafeToResend(row.command))
            resentChanges.push_back(row.name);
        if (!isChange(row.command) && !isSafeToResend(row.command))
            heldReads.push_back(row.name);
    }
    EXPECT_EQ(resentChanges, std::vector<std::string> { "start_scene.loadblitz" });
    EXPECT_TRUE(heldReads.empty());
}

} // namespace
} // namespace tessaly
