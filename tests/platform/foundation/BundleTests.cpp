/*
 * Checks how a bundle reads its Info.plist and finds resources below its folder. The fixture
 * writes a small bundle into a temporary home and puts one more file beside it, outside the
 * bundle. The tests look up values and paths, try names that lead out of the folder, damage the
 * Info.plist, and swap the main bundle. Problems are expected to show up as empty results plus a
 * console message, not as failures of the constructor.
 */
#include "foundation/Bundle.h"
#include "foundation/FileUtils.h"
#include "foundation/PropertyList.h"
#include "support/ConsoleCapture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace tessaly;
namespace fs = std::filesystem;

namespace {

class BundleTest : public testing::Test {
protected:
    // Has to be declared before resources, whose initialiser uses its root.
    test::TempHome temp;
    fs::path resources = temp.root() / "resources";

    void SetUp() override
    {
        ASSERT_TRUE(createFolder(resources / "layouts"));
        ASSERT_TRUE(PropertyList::writeFile(resources / "Info.plist",
            Value::dictionary(
                { { "tsl_env", Value("local") }, { "CFBundleVersion", Value(17) }, { "SceneTestApp", Value(false) } }),
            PropertyList::Format::Xml));
        ASSERT_TRUE(writeFileAtomically(resources / "Music.mp3", "mp3"));
        ASSERT_TRUE(writeFileAtomically(resources / "layouts" / "BlitzStartPopup.xml", "<layout/>"));
        // This file really exists, so a lookup that finds nothing was refused and did not merely
        // miss.
        ASSERT_TRUE(writeFileAtomically(temp.root() / "secret.txt", "outside the bundle"));
    }
};

TEST_F(BundleTest, InfoDictionary)
{
    Bundle bundle(resources);
    EXPECT_EQ(bundle.infoString("tsl_env"), "local");
    // Stored as the number 17 in the fixture; infoString turns it into text.
    EXPECT_EQ(bundle.infoString("CFBundleVersion"), "17");
    // A key holding false gives a pointer to that value, while a missing key gives null, so
    // callers can tell the two apart.
    ASSERT_NE(bundle.objectForInfoDictionaryKey("SceneTestApp"), nullptr);
    EXPECT_FALSE(bundle.objectForInfoDictionaryKey("SceneTestApp")->asBool());
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("missing"), nullptr);
    EXPECT_EQ(bundle.infoString("missing"), "");
}

TEST_F(BundleTest, ResourcesByNameAndType)
{
    Bundle bundle(resources);
    EXPECT_EQ(bundle.pathForResource("Music", "mp3"), resources / "Music.mp3");
    // The type may be given with or without its dot, and may also be part of the name when the
    // type is empty.
    EXPECT_EQ(bundle.pathForResource("Music", ".mp3"), resources / "Music.mp3");
    EXPECT_EQ(bundle.pathForResource("Music.mp3", ""), resources / "Music.mp3");
    EXPECT_EQ(
        bundle.pathForResource("BlitzStartPopup", "xml", "layouts"), resources / "layouts" / "BlitzStartPopup.xml");
    EXPECT_EQ(bundle.pathForResource("layouts/BlitzStartPopup", "xml"), resources / "layouts" / "BlitzStartPopup.xml");
    EXPECT_EQ(bundle.pathForResource("Music", "ogg"), std::nullopt);
    // An empty name finds nothing, even with a type given.
    EXPECT_EQ(bundle.pathForResource("", "mp3"), std::nullopt);
}

TEST_F(BundleTest, NamesThatLeaveTheBundleFindNothing)
{
    test::ConsoleCapture console;
    Bundle bundle(resources);
    EXPECT_EQ(bundle.pathForResource("../secret", "txt"), std::nullopt);
    EXPECT_EQ(bundle.pathForResource("secret", "txt", ".."), std::nullopt);
    // Joining an absolute path to a folder with std::filesystem drops the folder, so this name
    // would lead straight to the outside file.
    EXPECT_EQ(bundle.pathForResource((temp.root() / "secret").string(), "txt"), std::nullopt);
    EXPECT_TRUE(console.contains(LogLevel::Warning, "Refused resource name"));
}

TEST_F(BundleTest, MissingOrCorruptInfoPlistReadsAsEmptyAndIsReported)
{
    {
        // The inner block ends this capture before the next one starts, so the warning for a
        // missing file and the error for a corrupt one are checked apart.
        test::ConsoleCapture console;
        Bundle bundle(temp.root() / "nowhere");
        EXPECT_TRUE(bundle.infoDictionary().isDictionary());
        EXPECT_EQ(bundle.infoDictionary().size(), 0u);
        EXPECT_TRUE(console.contains(LogLevel::Warning, "Info.plist"));
    }
    // The text stops inside the dictionary, so it cannot be parsed. The bundle must be created
    // after this write to see the damaged file.
    ASSERT_TRUE(writeFileAtomically(resources / "Info.plist", "<plist><dict><key>tsl_env</key>"));
    test::ConsoleCapture console;
    Bundle bundle(resources);
    EXPECT_EQ(bundle.infoDictionary().size(), 0u);
    EXPECT_TRUE(console.contains(LogLevel::Error, "Info.plist"));
    // Resources are still found.
    EXPECT_TRUE(bundle.pathForResource("Music", "mp3"));
}

TEST_F(BundleTest, MainBundleIsTheInstalledOne)
{
    auto bundle = std::make_shared<Bundle>(resources);
    auto previous = Bundle::install(bundle);
    EXPECT_EQ(Bundle::mainBundle(), bundle);
    EXPECT_EQ(Bundle::mainBundle()->infoString("tsl_env"), "local");
    // The checks above are EXPECT, which carry on after a failure, so the previous bundle is put
    // back in either case.
    Bundle::install(previous);
}

} // namespace
