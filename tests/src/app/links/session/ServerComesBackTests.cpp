// The server stops while the player buys a building and comes back on the same state and port:
// the connection-error popup lets go by itself, the held purchase goes out, and the bars and the
// server's record agree.
#include "server/NetController/NetController.h"
#include "shell/ViewManager.h"
#include "shell/popups/GenericPopUp.h"
#include "support/GameSession.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace tessaly::test {
namespace {

namespace fs = std::filesystem;

// Runs once for each edition named at the end of the file. Each test gets a scratch folder of its
// own, made in the constructor and removed in the destructor, and the server's state file lives
// there, so stopping the server process loses nothing the restarted one needs. The player's steps
// go through scripts, while the server is stopped and restarted directly between them.
class ServerComesBack : public GameSessionFixture, public ::testing::WithParamInterface<const char*> {
protected:
    ServerComesBack()
    {
        // mkdtemp replaces the six X's in place, so it needs a writable string. m_scratch is set
        // only when the folder was made, so an empty path tells the destructor there is nothing to
        // remove.
        std::string pattern = (fs::temp_directory_path() / "tessaly-server-back.XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_scratch = pattern;
    }
    ~ServerComesBack() override
    {
        // The error_code overload reports a failed removal instead of throwing, which in a
        // destructor would end the whole test program.
        std::error_code ignored;
        if (!m_scratch.empty())
            fs::remove_all(m_scratch, ignored);
    }

    // The state on disk, so that the restarted server carries on from it.
    DevServerOptions serverOptions() const override
    {
        DevServerOptions options;
        options.stateFile = m_scratch / "state.json";
        return options;
    }

    GameSessionOptions sessionOptions() const override
    {
        GameSessionOptions options;
        options.edition = GetParam();
        return options;
    }

    void play(const std::string& script)
    {
        auto outcome = session().runScript(script);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    }

    // Other popups can share this class, so the fatal cause decides: null means that no such popup
    // is visible or that the visible one has another cause.
    static GenericPopUp* connectionPopup()
    {
        auto* popup
            = dynamic_cast<GenericPopUp*>(ViewManager::sharedInstance()->isPopupVisible(GenericPopUp::kClassName));
        return popup && popup->fatalCause() == FatalCause::ConnectionError ? popup : nullptr;
    }

    static std::string picture(const std::string& name)
    {
        const fs::path folder = TESSALY_SERVER_DOWN_PICTURES_DIR;
        fs::create_directories(folder);
        return (folder / name).string();
    }

    fs::path m_scratch;
};

TEST_P(ServerComesBack, TheErrorPopupLetsGoAndTheHeldPurchaseIsPaidOnce)
{
    ASSERT_TRUE(session().runToReady());
    // Everything up to the dragged preview at 9 9 happens with the server up, so that accepting
    // the placement is the first step to meet a stopped one.
    play("advance 2\nledger before\ntap id:bottomHud.buildButton\nadvance 2\ntap id:drawer.tabButton.decoration\n"
         "advance 2\ntap id:buildTile-deco_bonsai/id:buildTile.buyFront\nadvance 1\ngarden-drag preview 9 9\n");
    session().server().stop();
    play("garden-press placement.acceptButton\n");
    auto net = NetController::instance();
    ASSERT_TRUE(session().loop().runUntil([&] { return connectionPopup() != nullptr; }, 30));
    play("advance 0.5\nscreenshot " + picture(std::string("server-down-") + GetParam() + ".png") + "\n");
    EXPECT_EQ(net->heldCallCount(), 1u);
    EXPECT_TRUE(net->isProbingServer());
    // Probes that find nobody leave the one popup up.
    play("advance " + std::to_string(3 * NetController::kServerProbeSeconds) + "\n");
    // Three probe intervals have passed without a server by now.
    ASSERT_NE(connectionPopup(), nullptr);
    EXPECT_FALSE(session().exitStatus());

    ASSERT_TRUE(session().server().restart().ok()) << session().server().serverOutput();
    // One full interval lets the next probe fall due against the restarted server; the wait then
    // leaves time for what follows it.
    play("advance " + std::to_string(NetController::kServerProbeSeconds)
        + "\n"
          "wait notification activateIsoLayer within 30\nadvance 1\nscreenshot "
        + picture(std::string("server-back-") + GetParam() + ".png") + "\n");
    EXPECT_EQ(connectionPopup(), nullptr);
    EXPECT_FALSE(GenericPopUp::exitOnDismiss()) << "the exit button's popup is gone; nothing ends the game";
    EXPECT_FALSE(net->isProbingServer());
    EXPECT_EQ(net->heldCallCount(), 0u);
    play("garden-press placement.cancelButton\nadvance 1\nledger after\n");
    // The restarted server logs what came after it started: the held purchase, once.
    auto log = session().server().requestLog();
    ASSERT_TRUE(log.ok()) << log.error();
    std::string commands;
    std::size_t buys = 0;
    for (const auto& entry : *log) {
        // An entry without a command reads as an empty string and is not counted.
        const std::string command = entry.value("command", std::string());
        commands += command + " ";
        buys += command == "shop.buyItems";
    }
    // Zero would mean the held call was lost, two that it was sent again; the message lists the
    // commands logged.
    EXPECT_EQ(buys, 1u) << commands;
    EXPECT_FALSE(session().exitStatus());
}

// The edition also goes into the picture names, as in server-down-zh_cn.png, so the two runs don't
// overwrite each other's.
INSTANTIATE_TEST_SUITE_P(Editions, ServerComesBack, ::testing::Values("zh_cn", "zh_tw"));

} // namespace
} // namespace tessaly::test
