/*
 * Checks the file helpers against a real folder: joining untrusted names to a folder, atomic
 * writes, reading, listing, copying and removing. Each test gets its own temporary home with an
 * empty "work" folder in it. Failures come back as results with an error text, so most checks look
 * first at whether a call succeeded and then at its value. The tests of interrupted writes also
 * use a process-wide hook that must be cleared again.
 */
#include "foundation/FileUtils.h"
#include "support/TempHome.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace tessaly;
namespace fs = std::filesystem;

namespace {

class FileUtilsTest : public testing::Test {
protected:
    test::TempHome temp;
    // Built from temp, so it has to be declared after it.
    fs::path dir = temp.root() / "work";

    void SetUp() override { ASSERT_TRUE(createFolder(dir)); }

    // Finds temporaries of an atomic write by their name: the target's name followed by
    // kAtomicWriteInfix. The listing is used unchecked, so the folder must exist.
    std::vector<std::string> leftovers(const fs::path& folder, const std::string& name)
    {
        std::vector<std::string> found;
        auto names = listFolder(folder);
        for (const auto& entry : *names)
            if (entry.starts_with(name + std::string(kAtomicWriteInfix)))
                found.push_back(entry);
        return found;
    }
};

TEST_F(FileUtilsTest, SafeJoinRefusesEverythingOutsideTheFolder)
{
    struct Case {
        std::string name;
        const char* expected; // relative to the folder, or nullptr when refused
    };
    // Only a part that is exactly ".." is refused, which lets "..hidden" and "..." through. It is
    // refused even where the path would stay inside, as in "a/../b", and a backslash separates
    // parts too. Names that mean the folder itself, such as "" and "./", are refused as well. The
    // texts with a zero byte need their length given: without the 11, the first would end at "ok"
    // and be a good name.
    const Case cases[] = {
        { "scene.xml", "scene.xml" },
        { "xml/zh_cn/text.xml", "xml/zh_cn/text.xml" },
        { "./scene.xml", "scene.xml" },
        { "a//b", "a/b" },
        { "...", "..." },
        { "..hidden", "..hidden" },
        { "name..", "name.." },
        { "", nullptr },
        { ".", nullptr },
        { "./", nullptr },
        { "..", nullptr },
        { "../secret", nullptr },
        { "a/../../secret", nullptr },
        { "a/..", nullptr },
        { "a/../b", nullptr },
        { "/etc/passwd", nullptr },
        { "//etc/passwd", nullptr },
        { "a\\..\\..\\b", nullptr },
        { "..\\secret", nullptr },
        { std::string("ok\0/../../x", 11), nullptr },
        { std::string("a\0b", 3), nullptr },
    };
    for (const auto& c : cases) {
        auto joined = safeJoin(dir, c.name);
        if (c.expected) {
            ASSERT_TRUE(joined) << testing::PrintToString(c.name) << ": " << joined.error();
            EXPECT_EQ(*joined, dir / c.expected) << testing::PrintToString(c.name);
        } else {
            // The message is built only when the check fails, so joined holds a path whenever it
            // is read here.
            EXPECT_FALSE(joined) << testing::PrintToString(c.name) << " was accepted as " << joined->string();
        }
    }
}

TEST_F(FileUtilsTest, SafeJoinRefusesASymbolicLinkThatLeadsOut)
{
    fs::path outside = temp.root() / "outside";
    ASSERT_TRUE(createFolder(outside));
    fs::create_directory_symlink(outside, dir / "escape");
    // A link may be made before its target. "inner" exists by the time safeJoin follows the alias.
    fs::create_directory_symlink(dir / "inner", dir / "alias");
    ASSERT_TRUE(createFolder(dir / "inner"));

    EXPECT_FALSE(safeJoin(dir, "escape/file"));
    // The link itself is refused too, not only what lies beneath it.
    EXPECT_FALSE(safeJoin(dir, "escape"));
    // Links are not banned as such: one that ends inside the folder is followed.
    EXPECT_TRUE(safeJoin(dir, "alias/file"));
}

// A write that is only renamed into place (the content cache's) keeps every promise of a flushed
// one but the flush: whole or not at all, nothing left behind.
constexpr WriteDurability kDurabilities[] = { WriteDurability::Flushed, WriteDurability::Renamed };

TEST_F(FileUtilsTest, AtomicWriteReplacesTheFileAndLeavesNoTemporary)
{
    for (const WriteDurability durability : kDurabilities) {
        SCOPED_TRACE(durability == WriteDurability::Flushed ? "flushed" : "renamed");
        fs::path file = dir / "data.bin";
        ASSERT_TRUE(writeFileAtomically(file, "first", durability));
        ASSERT_TRUE(writeFileAtomically(file, "second", durability));
        EXPECT_EQ(*readTextFile(file), "second");
        EXPECT_TRUE(leftovers(dir, "data.bin").empty());
    }
}

TEST_F(FileUtilsTest, WriteInterruptedBeforeRenameLeavesThePreviousFileIntact)
{
    for (const WriteDurability durability : kDurabilities) {
        SCOPED_TRACE(durability == WriteDurability::Flushed ? "flushed" : "renamed");
        // Each round leaves a temporary behind in the same folder, so each needs its own name for
        // the count of one below to hold.
        const std::string name = durability == WriteDurability::Flushed ? "flushed.bin" : "renamed.bin";
        fs::path file = dir / name;
        ASSERT_TRUE(writeFileAtomically(file, "previous contents", durability));

        fs::path seenTemporary;
        // Called with the finished temporary just before the rename. Returning false gives the
        // write up at that point and leaves the temporary where it is.
        setAtomicWriteInterruption([&](const fs::path& temporary) {
            seenTemporary = temporary;
            return false;
        });
        Status written = writeFileAtomically(file, "new contents that never land", durability);
        // Clears the hook, which refers to a local variable and would also stop later writes in
        // this process.
        setAtomicWriteInterruption({});

        EXPECT_FALSE(written);
        EXPECT_EQ(*readTextFile(file), "previous contents");
        // The temporary sits beside the target, complete, exactly as a crash would leave it.
        EXPECT_EQ(seenTemporary.parent_path(), dir);
        EXPECT_EQ(*readTextFile(seenTemporary), "new contents that never land");
        EXPECT_EQ(leftovers(dir, name).size(), 1u);
    }
}

TEST_F(FileUtilsTest, WriteIntoAMissingFolderFailsCleanly)
{
    // The write does not create the parent folder; it fails with an error.
    Status written = writeFileAtomically(dir / "missing" / "data.bin", "x");
    EXPECT_FALSE(written);
    EXPECT_FALSE(written.error().empty());
}

TEST_F(FileUtilsTest, ReadFileReportsMissingFilesAndFolders)
{
    auto missing = readFile(dir / "nope");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("nope"), std::string::npos);
    EXPECT_FALSE(readFile(dir));
    ASSERT_TRUE(writeFileAtomically(dir / "empty", ""));
    // An empty file is a success with no contents, unlike a missing one, which is an error.
    auto empty = readFile(dir / "empty");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST_F(FileUtilsTest, ListingAndEnumerationAreSortedAndRelative)
{
    ASSERT_TRUE(createFolder(dir / "b" / "deep" / "er"));
    ASSERT_TRUE(writeFileAtomically(dir / "c.txt", "c"));
    ASSERT_TRUE(writeFileAtomically(dir / "a.txt", "a"));
    ASSERT_TRUE(writeFileAtomically(dir / "b" / "deep" / "x.txt", "x"));

    auto names = listFolder(dir);
    ASSERT_TRUE(names);
    // One level deep, bare names, and sorted although "b" was made first and "a.txt" after
    // "c.txt".
    EXPECT_EQ(*names, (std::vector<std::string> { "a.txt", "b", "c.txt" }));

    auto all = enumerateFolder(dir);
    ASSERT_TRUE(all);
    std::vector<std::string> relative;
    for (const auto& p : *all)
        relative.push_back(p.generic_string());
    // Goes through the whole tree and lists folders as well as files, even "b/deep/er", which is
    // empty.
    EXPECT_EQ(relative, (std::vector<std::string> { "a.txt", "b", "b/deep", "b/deep/er", "b/deep/x.txt", "c.txt" }));

    EXPECT_FALSE(listFolder(dir / "missing"));
    EXPECT_FALSE(enumerateFolder(dir / "missing"));
}

TEST_F(FileUtilsTest, CopyIfAbsentNeverOverwrites)
{
    ASSERT_TRUE(writeFileAtomically(dir / "source", "bundled"));
    auto first = copyIfAbsent(dir / "source", dir / "copy");
    ASSERT_TRUE(first);
    // Two answers in one: the result says whether the call worked, the value inside whether a copy
    // was made. An existing target is therefore a success holding false.
    EXPECT_TRUE(*first);

    ASSERT_TRUE(writeFileAtomically(dir / "copy", "edited by the user"));
    auto second = copyIfAbsent(dir / "source", dir / "copy");
    ASSERT_TRUE(second);
    EXPECT_FALSE(*second);
    EXPECT_EQ(*readTextFile(dir / "copy"), "edited by the user");

    EXPECT_FALSE(copyIfAbsent(dir / "missing", dir / "other"));
    // A failed copy must not leave an empty target, or a later attempt would take it for present.
    EXPECT_FALSE(fs::exists(dir / "other"));
}

TEST_F(FileUtilsTest, CreateAndRemove)
{
    EXPECT_TRUE(createFolder(dir / "x" / "y" / "z"));
    EXPECT_TRUE(createFolder(dir / "x" / "y" / "z")); // again: already there
    ASSERT_TRUE(writeFileAtomically(dir / "x" / "file", "f"));
    EXPECT_FALSE(createFolder(dir / "x" / "file")); // a file is in the way

    // Takes the folder with everything in it.
    EXPECT_TRUE(removePath(dir / "x"));
    EXPECT_FALSE(folderExists(dir / "x"));
    EXPECT_TRUE(removePath(dir / "x")); // nothing left to remove is fine
}

} // namespace
