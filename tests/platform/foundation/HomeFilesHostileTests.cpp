// The home's files against what a hostile user of the machine leaves there: a FIFO, a link, a
// sparse or oversized file where a file belongs, a "private" or "caches" folder that is a link out
// of the home, a defaults file of a quarter of a million keys; the files that hold secrets
// readable by their owner alone; and JSON fields of the wrong type.

#include "foundation/ApplicationHome.h"
#include "foundation/DeviceInfo.h"
#include "foundation/FileUtils.h"
#include "foundation/JsonField.h"
#include "foundation/PrivateDefaults.h"
#include "foundation/PropertyList.h"
#include "foundation/UserDefaults.h"
#include "support/ConsoleCapture.h"
#include "support/FifoGuard.h"
#include "support/HostileFiles.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tessaly::test {
namespace {

namespace fs = std::filesystem;

// Uses lstat, so a link is answered for itself and not for its target. The mask 07777 drops the
// file-type bits, so 0100600 becomes 0600. A path that cannot be examined gives 0, which equals
// none of the modes expected below.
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
    // Starts as a failure with another text, so the message check below cannot pass unless the
    // lambda really ran.
    Result<std::vector<std::uint8_t>> read = Result<std::vector<std::uint8_t>>::failure("not read");
    // A plain open of a FIFO for reading waits until somebody opens it for writing, and nobody
    // does here, so the read runs under a guard that tells whether it got stuck.
    EXPECT_FALSE(blockedOnFifo(fifo, [&] { read = readFile(fifo); }));
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().find("not a regular file"), std::string::npos) << read.error();
}

TEST(HomeFilesHostile, TheBoundedReaderRefusesWhatIsNoFileOfItsOwnAtOnce)
{
    TempHome home;
    // The limit appears in the expected messages as "larger than 1000 bytes", so the two must
    // change together.
    constexpr std::uint64_t kLimit = 1000;
    const fs::path file = home.root() / "file";
    // Both links are refused for being links, even the one whose target would be readable and
    // small enough.
    const std::pair<HostileFileKind, const char*> expected[] = {
        { HostileFileKind::Fifo, "not a regular file" },
        { HostileFileKind::LinkToDevZero, "a symbolic link" },
        { HostileFileKind::Sparse20GB, "larger than 1000 bytes" },
        { HostileFileKind::OneByteOverTheLimit, "larger than 1000 bytes" },
        { HostileFileKind::LinkToAGoodFile, "a symbolic link" },
    };
    for (const HostileFileCase& c : hostileFileCases()) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(plantHostileFile(file, c.kind, kLimit, "good"));
        Result<std::string> read = Result<std::string>::failure("not read");
        EXPECT_FALSE(blockedOnFifo(file, [&] { read = readTextFile(file, kLimit); }));
        ASSERT_FALSE(read);
        // A kind without a row in the table is checked only for being refused, not for its
        // message; a new kind needs its own row here.
        for (const auto& [kind, message] : expected) {
            if (kind == c.kind) {
                EXPECT_NE(read.error().find(message), std::string::npos) << read.error();
            }
        }
    }
    // A file of exactly the limit is read whole.
    ASSERT_TRUE(writeFileAtomically(file, std::string(kLimit, 'x')));
    // The bound is inclusive: 1000 bytes pass where 1001 are refused.
    auto whole = readFile(file, kLimit);
    ASSERT_TRUE(whole) << whole.error();
    EXPECT_EQ(whole->size(), kLimit);
}

// Every reader of the home's own files, each with its own limit: a hostile file is refused
// without waiting or allocating for it, the game goes on as on a first start, and a file that may
// hold what a person wants back is kept aside rather than overwritten.
TEST(HomeFilesHostile, EveryReaderOfTheHomesFilesStartsCleanOnAHostileFile)
{
    struct Reader {
        const char* name;
        fs::path file;
        std::uint64_t limit;
        // True where the refused file must survive under its own name plus ".broken"; the
        // identifier can simply be generated again.
        bool keptAside;
        // Reads the file as the game does at start; answers whether it started from nothing.
        std::function<bool()> read;
    };
    // A new home for each kind, so a ".broken" file left by one kind cannot satisfy the check of
    // the next.
    for (const HostileFileCase& c : hostileFileCases()) {
        TempHome home;
        const fs::path defaultsFile = home.home().defaultsFile();
        const fs::path tokenFile = home.root() / "private" / "session.plist";
        const fs::path identifierFile = home.root() / std::string(DeviceInfo::kIdentifierFileName);
        const Reader readers[] = {
            { "the defaults", defaultsFile, UserDefaults::kFileLimit, true,
                [&] {
                    // One entry afterwards means the key just set is the only one, so nothing came
                    // over from the planted file. The synchronize() call then writes the new file
                    // that the checks below examine.
                    UserDefaults defaults(defaultsFile);
                    defaults.setBool(true, "isSFXOn");
                    return defaults.dictionaryRepresentation().entries().size() == 1 && defaults.synchronize().ok();
                } },
            { "the private token", tokenFile, UserDefaults::kFileLimit, true,
                [&] {
                    PrivateDefaults token([&] { return tokenFile; });
                    token.store().setString("t", "token");
                    return token.store().dictionaryRepresentation().entries().size() == 1 && token.save().ok();
                } },
            { "the installation identifier", identifierFile, DeviceInfo::kIdentifierFileLimit, false,
                [&] {
                    // The identifier must be 32 characters long and already be on disk, followed
                    // by a newline, by the time uniqueIdentifier() returns. A failed read of the
                    // file makes the answer false before it is dereferenced.
                    DeviceInfo::Options options;
                    options.identifierFile = identifierFile;
                    const std::string identifier = DeviceInfo(options).uniqueIdentifier();
                    const auto written = readTextFile(identifierFile);
                    return identifier.size() == 32 && written && *written == identifier + "\n";
                } },
        };
        for (const Reader& reader : readers) {
            SCOPED_TRACE(std::string(reader.name) + ", " + c.label);
            // Planted with the reader's own limit, so the size cases are measured against the
            // bound which that reader applies.
            ASSERT_TRUE(plantHostileFile(reader.file, c.kind, reader.limit, "<plist><dict/></plist>"));
            // One capture per reader, begun after the planting, so a line logged for another
            // reader cannot count for this one.
            ConsoleCapture console;
            bool fresh = false;
            EXPECT_FALSE(blockedOnFifo(reader.file, [&] { fresh = reader.read(); }));
            EXPECT_TRUE(fresh);
            // Either level will do, but the line has to name the file, so that a person can tell
            // which one was refused.
            EXPECT_TRUE(console.contains(LogLevel::Error, reader.file.filename().string())
                || console.contains(LogLevel::Warning, reader.file.filename().string()));
            // symlink_status does not follow links. With plain status, a link left in place that
            // points to a regular file would pass as one.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(reader.file))) << "written anew as a file of its own";
            if (reader.keptAside) {
                // What was set aside may itself be a link, so its existence is asked without
                // following it to its target.
                EXPECT_TRUE(fs::exists(fs::symlink_status(reader.file.string() + ".broken")));
            }
        }
    }
}

TEST(HomeFilesHostile, DefaultsOfTooManyKeysAreSetAsideAndTheGameStartsOnEmptyDefaults)
{
    TempHome home;
    const fs::path file = home.home().defaultsFile();
    // Written as text: the property-list writer is no quicker than the reader at this size.
    const auto keys = [](std::size_t count) {
        // An entry takes 33 characters plus its number twice: key 9999 takes 41.
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>";
        for (std::size_t i = 0; i < count; ++i)
            xml += "<key>key" + std::to_string(i) + "</key><integer>" + std::to_string(i) + "</integer>";
        return xml + "</dict></plist>";
    };
    // Each case meets a different bound. 250,000 keys make about 11 MB of text and fail on size;
    // 10,001 keys make only about 408 KB, well under 2 MB, so they get as far as the key count.
    const struct {
        const char* label;
        std::size_t count;
        const char* why;
    } cases[] = {
        { "250,000 keys", 250000, "larger than 2 MB" },
        { "one key over the count", UserDefaults::kMaximumKeys + 1, "more than 10000" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Both cases share one home, so the file set aside by the first must go before the second
        // can prove anything.
        fs::remove(file.string() + ".broken");
        ASSERT_TRUE(writeFileAtomically(file, keys(c.count)));
        // Measured before UserDefaults opens the file, because opening it moves it to the
        // ".broken" name.
        const auto size = fs::file_size(file);
        ConsoleCapture console;
        UserDefaults defaults(file);
        EXPECT_TRUE(defaults.dictionaryRepresentation().entries().empty());
        EXPECT_TRUE(console.contains(LogLevel::Error, c.why))
            << (console.lines().empty() ? "" : console.lines()[0].text);
        EXPECT_TRUE(console.contains(LogLevel::Error, "kept as defaults.plist.broken"));
        // An equal size shows that the file was set aside whole, neither cut at the limit nor
        // rewritten.
        EXPECT_EQ(fs::file_size(file.string() + ".broken"), size) << "what it held is kept for a person";
    }
}

TEST(HomeFilesHostile, DefaultsOfAsManyKeysAsMayBeAreWrittenAndReadBack)
{
    TempHome home;
    const fs::path file = home.home().defaultsFile();
    {
        // Lives in its own scope, so the values checked later come from the file and not from this
        // object.
        UserDefaults defaults(file);
        for (std::size_t i = 0; i < UserDefaults::kMaximumKeys; ++i)
            defaults.setInteger(static_cast<std::int64_t>(i), "key" + std::to_string(i));
        ASSERT_TRUE(defaults.synchronize());
    }
    // Capturing begins after the writing, so the demand for no lines at the end concerns the
    // reading alone.
    ConsoleCapture console;
    UserDefaults reopened(file);
    EXPECT_EQ(reopened.dictionaryRepresentation().entries().size(), UserDefaults::kMaximumKeys);
    // The keys run from key0, so with 10,000 of them key9999 is the last one; the limit itself is
    // still allowed.
    EXPECT_EQ(reopened.integerForKey("key9999"), 9999);
    EXPECT_TRUE(console.lines().empty());
}

TEST(HomeFilesHostile, ALinkedCachesFolderIsReplacedAndNothingIsWrittenOutside)
{
    TempHome home;
    // The suffix is added to the root's text, not joined as a path, which makes a sibling of the
    // home instead of a folder in it. The test removes it itself at the end.
    const fs::path outside = home.root().string() + "-outside";
    fs::create_directories(outside);
    const fs::path caches = home.home().cachesFolder();
    // create_symlink fails on a path that exists, so any caches folder already there has to go
    // first.
    fs::remove_all(caches);
    fs::create_symlink(outside, caches);
    ConsoleCapture console;
    ASSERT_TRUE(home.home().prepare());
    EXPECT_TRUE(console.contains(LogLevel::Warning, "caches is a symbolic link"));
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(caches)));
    // Had the link survived prepare(), this write would land in the outside folder, which the next
    // check would find no longer empty.
    ASSERT_TRUE(writeFileAtomically(caches / "trace.log", std::string_view("line")));
    EXPECT_TRUE(fs::is_empty(outside)) << "nothing is written outside the home";
    fs::remove_all(outside);
}

TEST(HomeFilesHostile, ALinkedPrivateFolderIsReplacedAndNothingOutsideTheHomeChanges)
{
    TempHome home;
    // Another folder of the machine, beside the home.
    const fs::path outside = home.root().string() + "-outside";
    fs::create_directories(outside);
    // Set explicitly because the mode of a new folder depends on the process's umask, and the
    // check below needs a known starting value.
    ASSERT_EQ(::chmod(outside.c_str(), 0755), 0);
    fs::create_symlink(outside, home.root() / "private");
    // The test does not call prepare() after planting this link, so storing and saving have to
    // replace it on their own.
    PrivateDefaults defaults([&] { return home.root() / "private" / "session.plist"; });
    defaults.store().setString("token-value", "token");
    ASSERT_TRUE(defaults.save());

    EXPECT_TRUE(fs::is_empty(outside)) << "nothing is written outside the home";
    // chmod follows links, so tightening "private" to 0700 while it was still a link would have
    // changed this folder instead.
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
    // Written over a file that already has mode 0644: the new mode must come from the request and
    // not be taken over from the file being replaced.
    ASSERT_TRUE(writeFileAtomically(file, std::string_view("secret"), WriteDurability::Flushed, FileAccess::OwnerOnly));
    EXPECT_EQ(modeOf(file), 0600u);
}

TEST(JsonFieldTests, AFieldOfAnotherTypeFallsBackWithAWarningNamingIt)
{
    // The value of "big" is 2^64 - 1, a valid JSON integer that no signed 64-bit integer can hold.
    const nlohmann::json answer = nlohmann::json::parse(
        R"({"price":"6.00","state":1,"name":"x","count":3,"big":18446744073709551615,"list":[1],"flag":true})");
    ConsoleCapture console;
    struct Case {
        const char* key;
        bool present;
        bool wrongType;
    };
    // Generic, because each result carries a different value type. The captured lines pile up over
    // all the checks, which works because each key expected to warn is checked once.
    const auto check = [&](const auto& read, const Case& c) {
        EXPECT_EQ(read.present, c.present) << c.key;
        EXPECT_EQ(read.wrongType, c.wrongType) << c.key;
        EXPECT_EQ(console.contains(LogLevel::Warning, std::string("\"") + c.key + "\""), c.wrongType) << c.key;
    };
    check(readJsonField(answer, "price", 0.0, "the test"), { "price", true, true });
    check(readJsonField(answer, "state", std::string(), "the test"), { "state", true, true });
    check(readJsonField(answer, "name", std::int64_t { 0 }, "the test"), { "name", true, true });
    // A number out of range counts as a wrong type; it is not wrapped round to -1.
    check(readJsonField(answer, "big", std::int64_t { 0 }, "the test"), { "big", true, true });
    check(readJsonField(answer, "flag", std::string(), "the test"), { "flag", true, true });
    check(readJsonField(answer, "list", nlohmann::json::object_t(), "the test"), { "list", true, true });
    // An absent field is ordinary: it gives the fallback without a warning.
    check(readJsonField(answer, "missing", false, "the test"), { "missing", false, false });
    // A whole number is accepted where a double is asked for.
    check(readJsonField(answer, "count", 0.0, "the test"), { "count", true, false });
    check(readJsonField(nlohmann::json::array(), "count", std::int64_t { 0 }, "the test"), { "x", false, false });

    // The fallback comes back as given; the text "6.00" is not converted into a number.
    EXPECT_EQ(readJsonField(answer, "price", 1.5, "the test").value, 1.5);
    EXPECT_EQ(readJsonField(answer, "count", std::int64_t { 0 }, "the test").value, 3);
    EXPECT_EQ(readJsonField(answer, "name", std::string(), "the test").value, "x");
    EXPECT_EQ(readJsonField(answer, "list", nlohmann::json::array_t(), "the test").value.size(), 1u);
}

} // namespace
} // namespace tessaly::test
