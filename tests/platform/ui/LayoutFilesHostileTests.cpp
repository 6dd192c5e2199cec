// Layout variants in the bundle cache against what a hostile user of the machine plants there: a
// FIFO, a link, a sparse or oversized file in place of a device's variant. A link or a FIFO is
// passed over for the shipped layout; a file too large is refused, unread, with an error naming
// the layout.

#include "foundation/FileUtils.h"
#include "support/FifoGuard.h"
#include "support/HostileFiles.h"
#include "support/TempHome.h"
#include "ui/LayoutLoader.h"
#include "ui/ResourcePaths.h"
#include "ui/ViewController.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

namespace fs = std::filesystem;

struct Owner : ViewController {
    Owner()
        : ViewController("ISOTopHud")
    {
    }
};

TEST(LayoutFilesHostile, AHostileVariantInTheBundleCacheIsPassedOverOrRefusedUnread)
{
    test::TempHome home;
    const fs::path cache = home.home().cachesFolder() / "bundle";
    const fs::path shipped = home.root() / "shipped";
    ASSERT_TRUE(createFolder(shipped / "layouts"));
    ASSERT_TRUE(writeFileAtomically(shipped / "layouts" / "ISOTopHud.xml",
        std::string_view("<layout><View frame=\"0,0,10,10\" outlet=\"view\"/></layout>")));
    ResourcePaths::setFolders({ cache, shipped });
    const std::string previousVariant = LayoutLoader::setDeviceVariant("iphone");
    const fs::path variant = cache / "layouts" / "ISOTopHud~iphone.xml";
    for (const test::HostileFileCase& c : test::hostileFileCases()) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(test::plantHostileFile(variant, c.kind, LayoutLoader::kFileLimit, "<layout/>"));
        Owner owner;
        Result<std::vector<std::shared_ptr<View>>> loaded = Result<std::vector<std::shared_ptr<View>>>::failure("");
        EXPECT_FALSE(test::blockedOnFifo(variant, [&] { loaded = LayoutLoader::load("ISOTopHud", owner); }));
        const bool tooLarge
            = c.kind == test::HostileFileKind::Sparse20GB || c.kind == test::HostileFileKind::OneByteOverTheLimit;
        if (tooLarge) {
            ASSERT_FALSE(loaded);
            EXPECT_NE(loaded.error().find("layout \"ISOTopHud\" could not be read"), std::string::npos)
                << loaded.error();
            EXPECT_NE(loaded.error().find("larger than 1 MB"), std::string::npos) << loaded.error();
        } else {
            ASSERT_TRUE(loaded) << loaded.error();
            EXPECT_EQ(loaded->size(), 1u) << "the shipped layout";
        }
    }
    LayoutLoader::setDeviceVariant(previousVariant);
    ResourcePaths::setFolders({});
}

} // namespace
} // namespace tessaly
