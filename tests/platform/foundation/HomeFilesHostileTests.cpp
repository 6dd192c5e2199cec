// The home's files against what a hostile user of the machine leaves there: a FIFO where a file
// belongs, a "private" folder that is a link out of the home; the files that hold secrets readable
// by their owner alone; and JSON fields of the wrong type.

#include "foundation/FileUtils.h"
#include "foundation/JsonField.h"
#include "foundation/PrivateDefaults.h"
#include "support/ConsoleCapture.h"
#include "support/FifoGuard.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tessaly::test {
namespace {

namespace fs = std::filesystem;

unsigned modeOf(const fs::path& path)
{
    struct stat info { };
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(HomeFilesHostile, AFifoIsRefusedWithoutWaitingForAWriter)
{
    TempHome home;
    const fs::path fifo = home.root() / "pending_receipts.plist";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Result<std::vector<std::uint8_t>> read = Result<std::vector<std::uint8_t>>::failure("not read");
    EXPECT_FALSE(blockedOnFifo(fifo, [&] { read = readFile(fifo); }));
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().find("not a regular file"), std::string::npos) << read.error();
}

TEST(HomeFilesHostile, ALinkedPrivateFolderIsReplacedAndNothingOutsideTheHomeChanges)
{
    TempHome home;
    // Another folder of the machine, beside the home.
    const fs::path outside = home.root().string() + "-outside";
    fs::create_directories(outside);
    ASSERT_EQ(::chmod(outside.c_str(), 0755), 0);
    fs::create_symlink(outside, home.root() / "private");
    PrivateDefaults defaults([&] { return home.root() / "private" / "session.plist"; });
    defaults.store().setString("token-value", "token");
    ASSERT_TRUE(defaults.save());

    EXPECT_TRUE(fs::is_empty(outside)) << "nothing is written outside the home";
    EXPECT_EQ(modeOf(outside), 0755u) << "the link's target keeps its mode";
    EXPECT_FALSE(fs::is_symlink(home.root() / "private"));
    EXPECT_EQ(modeOf(home.root() / "private"), 0700u);
    EXPECT_EQ(modeOf(home.root() / "private" / "session.plist"), 0600u);
    fs::remove_all(outside);
}

TEST(HomeFilesHostile, AFileWrittenForItsOwnerIsNeverReadableByOthers)
{
    TempHome home;
    const fs::path file = home.root() / "receipts.plist";
    ASSERT_TRUE(writeFileAtomically(file, std::string_view("shared")));
    EXPECT_EQ(modeOf(file), 0644u);
    ASSERT_TRUE(writeFileAtomically(file, std::string_view("secret"), WriteDurability::Flushed, FileAccess::OwnerOnly));
    EXPECT_EQ(modeOf(file), 0600u);
}

TEST(JsonFieldTests, AFieldOfAnotherTypeFallsBackWithAWarningNamingIt)
{
    const nlohmann::json answer = nlohmann::json::parse(
        R"({"price":"6.00","state":1,"name":"x","count":3,"big":18446744073709551615,"list":[1],"flag":true})");
    ConsoleCapture console;
    struct Case {
        const char* key;
        bool present;
        bool wrongType;
    };
    const auto check = [&](const auto& read, const Case& c) {
        EXPECT_EQ(read.present, c.present) << c.key;
        EXPECT_EQ(read.wrongType, c.wrongType) << c.key;
        EXPECT_EQ(console.contains(LogLevel::Warning, std::string("\"") + c.key + "\""), c.wrongType) << c.key;
    };
    check(readJsonField(answer, "price", 0.0, "the test"), { "price", true, true });
    check(readJsonField(answer, "state", std::string(), "the test"), { "state", true, true });
    check(readJsonField(answer, "name", std::int64_t { 0 }, "the test"), { "name", true, true });
    check(readJsonField(answer, "big", std::int64_t { 0 }, "the test"), { "big", true, true });
    check(readJsonField(answer, "flag", std::string(), "the test"), { "flag", true, true });
    check(readJsonField(answer, "list", nlohmann::json::object_t(), "the test"), { "list", true, true });
    check(readJsonField(answer, "missing", false, "the test"), { "missing", false, false });
    check(readJsonField(answer, "count", 0.0, "the test"), { "count", true, false });
    check(readJsonField(nlohmann::json::array(), "count", std::int64_t { 0 }, "the test"), { "x", false, false });

    EXPECT_EQ(readJsonField(answer, "price", 1.5, "the test").value, 1.5);
    EXPECT_EQ(readJsonField(answer, "count", std::int64_t { 0 }, "the test").value, 3);
    EXPECT_EQ(readJsonField(answer, "name", std::string(), "the test").value, "x");
    EXPECT_EQ(readJsonField(answer, "list", nlohmann::json::array_t(), "the test").value.size(), 1u);
}

} // namespace
} // namespace tessaly::test
