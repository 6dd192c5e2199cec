// The local server's --state file against what a hostile user of the machine puts in its place: a
// FIFO, a link to /dev/zero or to a good state, a sparse file of 20 GB, a file one byte over the
// limit. The server refuses to start with a message naming the file, at once and by itself, and
// leaves the file as it found it.

#include "StateFile.h"
#include "TempFolder.h"
#include "support/DevServerFixture.h"
#include "support/FifoGuard.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tessaly::test {
namespace {

namespace fs = std::filesystem;

TEST(StateFileHostile, TheServerRefusesToStartOnAStateThatIsNoFileOfItsOwn)
{
    for (const HostileFileCase& c : hostileFileCases()) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        const fs::path state = folder.path() / "server-state.json";
        ASSERT_TRUE(plantHostileFile(state, c.kind, devserver::StateFile::kFileLimit, "{}"));
        struct stat before { };
        ASSERT_EQ(::lstat(state.c_str(), &before), 0);

        DevServerOptions options;
        options.stateFile = state;
        DevServerProcess server(options);
        Status started;
        EXPECT_FALSE(blockedOnFifo(state, [&] { started = server.start(); }));
        ASSERT_FALSE(started);
        EXPECT_NE(started.error().find("--state"), std::string::npos) << started.error();
        EXPECT_NE(started.error().find(state.string()), std::string::npos) << started.error();
        server.stop();
        EXPECT_EQ(server.exitStatus(), 1) << "the server ended by itself, not killed";

        struct stat after { };
        ASSERT_EQ(::lstat(state.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the file is left as it was";
        EXPECT_EQ(after.st_size, before.st_size);
    }
}

} // namespace
} // namespace tessaly::test
