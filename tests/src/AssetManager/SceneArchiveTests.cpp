/*
 * Feeds the unpacker well-formed, hostile and damaged archives and looks at what reaches the disk.
 * Archives are built in memory, unpacked into a target folder under a temporary home, and the
 * whole home is then searched for anything that escaped. The same target is used throughout a
 * test, so a case that fails removes it before the next one. A last test fixes which names count
 * as scene names.
 */
#include "AssetManager/SceneArchive.h"

#include "DemoScenes.h"
#include "ZipWriter.h"
#include "foundation/FileUtils.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace tessaly {
namespace {

namespace fs = std::filesystem;
using content::ZipWriter;

// The span only borrows the string's bytes. A temporary argument lasts until the end of the full
// expression, which is enough for a call that unpacks at once.
std::span<const std::uint8_t> spanOf(const std::string& bytes)
{
    return { reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size() };
}

class SceneArchiveTests : public ::testing::Test {
protected:
    fs::path root() const { return m_home.root(); }
    fs::path target() const { return root() / "target"; }
    // Everything under the root lies inside the target.
    void expectNothingOutsideTarget(const std::string& label) const
    {
        auto entries = enumerateFolder(root());
        ASSERT_TRUE(entries.ok());
        for (const fs::path& entry : *entries) {
            // Entries come relative to the root, so the first path component tells which top
            // folder an entry lies in; a file written beside the target would show its own name
            // here.
            const std::string first = entry.begin()->string();
            EXPECT_TRUE(first == "target" || first == "caches" || first == "documents") << label << ": " << entry;
        }
    }
    test::TempHome m_home;
};

TEST_F(SceneArchiveTests, TheDemoArchiveUnpacksUnderItsSceneFolder)
{
    const std::string scene = "scene_tea_house";
    auto archive = content::DemoScenes::archive(scene);
    ASSERT_TRUE(archive.ok()) << archive.error();
    ASSERT_TRUE(SceneArchive::unzipBytes(spanOf(*archive), target(), {}).ok());
    for (const auto& file : content::DemoScenes::sceneFiles(scene)) {
        auto bytes = readTextFile(target() / scene / file.name);
        ASSERT_TRUE(bytes.ok()) << file.name;
        EXPECT_EQ(*bytes, file.bytes) << file.name;
    }
    // The same from a file, overwriting what is there.
    const fs::path file = root() / "scene.zip";
    // The same archive goes through the file-based call, and one file is altered first so that a
    // run that skipped existing files would be noticed.
    ASSERT_TRUE(writeFileAtomically(file, *archive).ok());
    ASSERT_TRUE(writeFileAtomically(target() / scene / "bg_0.png", "old").ok());
    ASSERT_TRUE(SceneArchive::unzip(file, target(), {}).ok());
    EXPECT_NE(*readTextFile(target() / scene / "bg_0.png"), "old");
}

TEST_F(SceneArchiveTests, HostileArchivesFailAndWriteNothingOutsideTheTarget)
{
    // The absolute name points into the temporary home, so an unpacker that obeyed it would write
    // where the test can look.
    const std::string absolute = (root() / "evil_absolute.txt").string();
    struct Case {
        const char* label;
        std::vector<ZipWriter::Entry> entries;
        SceneArchive::Limits limits;
    };
    // From the target, s/../../evil.txt climbs to the root itself. The link row makes s/link a
    // symbolic link by its mode 0120777, then writes through it. With a limit of 1,048,576 bytes,
    // one file of 3,145,728 is too large, and two of 614,400 fit singly but add up to 1,228,800.
    // The last row has three entries where two are allowed.
    const std::vector<Case> cases = {
        { "parent folder", { { "s/ok.txt", "fine" }, { "../evil.txt", "x" } }, {} },
        { "parent inside a path", { { "s/../../evil.txt", "x" } }, {} },
        { "absolute name", { { absolute, "x" } }, {} },
        { "backslash", { { "s\\..\\..\\evil.txt", "x" } }, {} },
        { "drive letter", { { "C:evil.txt", "x" } }, {} },
        { "drive letter and slash", { { "c:/evil.txt", "x" } }, {} },
        { "link", { { "s/link", "../..", 0120777 }, { "s/link/evil.txt", "x" } }, {} },
        { "huge", { { "s/big.bin", std::string(3 << 20, '\0') } }, { 1 << 20, 100 } },
        { "many small files add up", { { "s/a", std::string(600 << 10, 'a') }, { "s/b", std::string(600 << 10, 'b') } },
            { 1 << 20, 100 } },
        { "too many entries", { { "s/1", "1" }, { "s/2", "2" }, { "s/3", "3" } }, { 1 << 20, 2 } },
    };
    for (const Case& c : cases) {
        auto archive = ZipWriter::write(c.entries);
        ASSERT_TRUE(archive.ok()) << c.label << ": " << archive.error();
        Status unpacked = SceneArchive::unzipBytes(spanOf(*archive), target(), c.limits);
        EXPECT_FALSE(unpacked.ok()) << c.label;
        expectNothingOutsideTarget(c.label);
        EXPECT_FALSE(fs::exists(root() / "evil.txt")) << c.label;
        EXPECT_FALSE(fs::exists(absolute)) << c.label;
        EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "evil.txt")) << c.label;
        EXPECT_FALSE(fs::is_symlink(target() / "s" / "link")) << c.label;
        // Entries unpacked before the refusal may be left in the target; removing them keeps one
        // case from affecting the next.
        removePath(target());
    }
}

TEST_F(SceneArchiveTests, DamagedArchivesFail)
{
    auto archive = content::DemoScenes::archive("scene_lotus_pond");
    ASSERT_TRUE(archive.ok());
    const std::string& bytes = *archive;
    // The cuts leave nothing, only a signature's length, half the archive, and all but 10 bytes.
    // The last one breaks the closing directory record, which takes at least 22 bytes.
    for (std::size_t cut : { std::size_t { 0 }, std::size_t { 4 }, bytes.size() / 2, bytes.size() - 10 }) {
        EXPECT_FALSE(SceneArchive::unzipBytes(spanOf(bytes.substr(0, cut)), target(), {}).ok()) << cut;
        removePath(target());
    }
    // A byte of the background's compressed data damaged: the entry's check fails.
    const std::string name = "scene_lotus_pond/bg_0.png";
    // The first occurrence of the name is in the entry's local header, which comes before its
    // data; the archive's directory repeats the name only at the end.
    const std::size_t at = bytes.find(name);
    ASSERT_NE(at, std::string::npos);
    ASSERT_GE(at, 30u);
    // A local header has 30 fixed bytes before the name, and the last two hold the length of the
    // extra field, low byte first. Bytes 1C 00, for example, give 28. The shift binds tighter than
    // the or.
    const std::size_t extra = static_cast<std::uint8_t>(bytes[at - 2]) | static_cast<std::uint8_t>(bytes[at - 1]) << 8;
    std::string flipped = bytes;
    // The data starts after the name and the extra field, and 50 bytes further lies within it. An
    // exclusive or with a nonzero value is sure to change the byte.
    flipped[at + name.size() + extra + 50] ^= 0x5A;
    EXPECT_FALSE(SceneArchive::unzipBytes(spanOf(flipped), target(), {}).ok());
    EXPECT_FALSE(SceneArchive::unzip(root() / "missing.zip", target(), {}).ok());
}

TEST_F(SceneArchiveTests, SceneNamesArePlainNames)
{
    for (const char* good : { "scene_tea_house", "DizovudAvevOzedurodev", "a", "0", "-x", "a.b-c_d", "_" })
        EXPECT_TRUE(SceneArchive::isValidSceneName(good)) << good;
    // A leading dot is refused although dots inside a name are fine, which also rules out the two
    // folder references; separators, spaces, colons and letters beyond ASCII are refused too.
    for (const char* bad : { "", ".", "..", ".hidden", "a/b", "../x", "a\\b", "a b", "a:b", "ü" })
        EXPECT_FALSE(SceneArchive::isValidSceneName(bad)) << bad;
    EXPECT_TRUE(SceneArchive::isValidSceneName(std::string(128, 'a')));
    EXPECT_FALSE(SceneArchive::isValidSceneName(std::string(129, 'a')));
    // The explicit length keeps the zero byte in the string. Built from the literal alone it would
    // end at the zero and be the valid name "a".
    EXPECT_FALSE(SceneArchive::isValidSceneName(std::string("a\0b", 3)));
}

} // namespace
} // namespace tessaly
