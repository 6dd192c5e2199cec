/*
 * Checks UserDefaults against a real file in a temporary home. Most tests take the same path: open
 * an instance, set values, call synchronize, then open a second instance on that file to stand for
 * a restart. Setters change the instance in memory, and the file changes only when synchronize
 * succeeds, so what a new instance reads shows what was saved. Where messages matter, a
 * ConsoleCapture is made before the call that should or should not log.
 */
#include "foundation/ApplicationHome.h"
#include "foundation/FileUtils.h"
#include "foundation/PropertyList.h"
#include "foundation/UserDefaults.h"
#include "support/ConsoleCapture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace tessaly;
namespace fs = std::filesystem;

namespace {

class UserDefaultsTest : public testing::Test {
protected:
    // Must stay declared above file: members are initialised in declaration order, and file asks
    // temp for its path.
    test::TempHome temp;
    fs::path file = temp.home().defaultsFile();

    // Builds a new instance from whatever the file holds now; an instance already held keeps its
    // own values, so two can be live on one path.
    std::unique_ptr<UserDefaults> reopen() { return std::make_unique<UserDefaults>(file); }

    // Stores one value of each kind. It returns void because the ASSERT macros need that, and a
    // failed one leaves only this function, not the calling test.
    void fill(UserDefaults& d)
    {
        // The value comes first and the key second; with two strings, a swapped call would still
        // compile.
        d.setString("DebugUDID-value", "DebugUDID");
        d.setInteger(72, "TSLM_hours_force_restart");
        d.setDouble(0.9, "volume");
        d.setBool(true, "isMusicOn");
        d.setDate(1298937600.5, "TSLM_went_background_time");
        d.setData({ 1, 2, 3 }, "token");
        ASSERT_TRUE(d.setObject(Value::array({ Value("fbm"), Value("openfeint") }), "socialPriority"));
        ASSERT_TRUE(d.setObject(Value::dictionary({ { "days", Value(3) } }), "FBProvider_1"));
    }
};

TEST_F(UserDefaultsTest, TypedValuesSurviveARestart)
{
    auto d = reopen();
    fill(*d);
    ASSERT_TRUE(d->synchronize());

    auto again = reopen();
    EXPECT_EQ(again->stringForKey("DebugUDID"), "DebugUDID-value");
    EXPECT_EQ(again->integerForKey("TSLM_hours_force_restart"), 72);
    EXPECT_DOUBLE_EQ(again->doubleForKey("volume"), 0.9);
    EXPECT_TRUE(again->boolForKey("isMusicOn"));
    // The half checks that the fraction is kept, and it is exact in binary, so plain equality
    // holds; 0.9 above needs the tolerant comparison.
    EXPECT_EQ(again->dateForKey("TSLM_went_background_time"), 1298937600.5);
    EXPECT_EQ(again->dataForKey("token"), (std::vector<std::uint8_t> { 1, 2, 3 }));
    EXPECT_EQ(*again->arrayForKey("socialPriority"), Value::array({ Value("fbm"), Value("openfeint") }));
    EXPECT_EQ((*again->dictionaryForKey("FBProvider_1"))["days"].asInt(), 3);
}

TEST_F(UserDefaultsTest, ReadsFollowTheLenientRules)
{
    auto d = reopen();
    d->setString("12", "countAsText");
    d->setInteger(5, "count");
    d->setString("YES", "flagAsText");
    ASSERT_TRUE(d->setObject(Value::array({}), "list"));

    EXPECT_EQ(d->integerForKey("countAsText"), 12);
    EXPECT_EQ(d->stringForKey("count"), "5");
    EXPECT_TRUE(d->boolForKey("flagAsText"));
    EXPECT_DOUBLE_EQ(d->doubleForKey("countAsText"), 12.0);

    // Kinds that do not convert read as nothing.
    EXPECT_EQ(d->stringForKey("list"), std::nullopt);
    EXPECT_EQ(d->dictionaryForKey("list"), std::nullopt);
    EXPECT_EQ(d->arrayForKey("count"), std::nullopt);
    // An integer does not pass for a date, although setDate takes a plain number.
    EXPECT_EQ(d->dateForKey("count"), std::nullopt);
    // The number and flag readers return no optional, so an unconvertible value, a missing key and
    // a stored 0 all read as 0; contains tells a missing key from a stored one.
    EXPECT_EQ(d->integerForKey("list"), 0);

    // Absent is not zero.
    EXPECT_FALSE(d->contains("missing"));
    EXPECT_EQ(d->objectForKey("missing"), std::nullopt);
    EXPECT_EQ(d->integerForKey("missing"), 0);
    EXPECT_FALSE(d->boolForKey("missing"));
    d->setInteger(0, "zero");
    EXPECT_TRUE(d->contains("zero"));
}

TEST_F(UserDefaultsTest, RemoveAndNullRemove)
{
    auto d = reopen();
    fill(*d);
    d->removeObjectForKey("isMusicOn");
    // A null at the top level counts as a removal and succeeds, whereas a null inside an array is
    // refused.
    ASSERT_TRUE(d->setObject(Value(), "DebugUDID"));
    ASSERT_TRUE(d->synchronize());
    auto again = reopen();
    EXPECT_FALSE(again->contains("isMusicOn"));
    EXPECT_FALSE(again->contains("DebugUDID"));
    EXPECT_TRUE(again->contains("volume"));
}

TEST_F(UserDefaultsTest, StoredContainersAreCopies)
{
    auto d = reopen();
    // Copies of a Value share one container. If the defaults kept or handed out that container,
    // the appends below would bring the stored list to two and then three items instead of one.
    Value list = Value::array({ Value(1) });
    ASSERT_TRUE(d->setObject(list, "list"));
    list.append(Value(2)); // the caller's later change does not reach the defaults
    auto read = *d->arrayForKey("list");
    read.append(Value(3)); // nor does a change to what was read
    EXPECT_EQ(d->arrayForKey("list")->size(), 1u);
}

TEST_F(UserDefaultsTest, ValuesWithoutAPropertyListFormAreRefused)
{
    test::ConsoleCapture console;
    auto d = reopen();
    EXPECT_FALSE(d->setObject(Value::object("UserVO", Dictionary {}), "user"));
    // One null item is enough to refuse the whole array; nothing of it is stored.
    EXPECT_FALSE(d->setObject(Value::array({ Value(1), Value() }), "holes"));
    EXPECT_FALSE(d->contains("user"));
    EXPECT_FALSE(d->contains("holes"));
    EXPECT_TRUE(console.contains(LogLevel::Error, "user"));
}

TEST_F(UserDefaultsTest, InterruptedWriteLeavesThePreviousFileIntact)
{
    auto d = reopen();
    d->setInteger(1, "generation");
    ASSERT_TRUE(d->synchronize());
    // The raw bytes are kept, so the later comparison shows an untouched file and not merely an
    // equivalent one.
    auto before = *readFile(file);

    d->setInteger(2, "generation");
    // Returning false from the hook makes the atomic write fail, and synchronize passes that on as
    // false.
    setAtomicWriteInterruption([](const fs::path&) { return false; });
    {
        test::ConsoleCapture console;
        EXPECT_FALSE(d->synchronize());
        EXPECT_TRUE(console.contains(LogLevel::Error, "not saved"));
    }
    // The hook belongs to no instance, so it has to be cleared before the synchronize at the end
    // can succeed.
    setAtomicWriteInterruption({});

    EXPECT_EQ(*readFile(file), before);
    // The next start reads the previous file and clears the half-finished temporary away.
    auto restarted = reopen();
    EXPECT_EQ(restarted->integerForKey("generation"), 1);
    auto names = listFolder(file.parent_path());
    ASSERT_TRUE(names);
    for (const auto& name : *names)
        EXPECT_EQ(name.find(std::string(kAtomicWriteInfix)), std::string::npos) << name;

    // The change is still pending in the first instance and lands at the next synchronize.
    ASSERT_TRUE(d->synchronize());
    EXPECT_EQ(reopen()->integerForKey("generation"), 2);
}

TEST_F(UserDefaultsTest, LeftoverTemporaryFromACrashIsIgnored)
{
    auto d = reopen();
    d->setString("kept", "state");
    ASSERT_TRUE(d->synchronize());
    // A crash in the middle of a write leaves a partial temporary beside the real file.
    auto partial = *readFile(file);
    partial.resize(partial.size() / 2);
    ASSERT_TRUE(writeFileAtomically(
        file.string() + std::string(kAtomicWriteInfix) + "abc123", std::span<const std::uint8_t>(partial)));

    // Capturing starts before the reopen, so an empty log means the leftover was passed over
    // silently.
    test::ConsoleCapture console;
    auto restarted = reopen();
    EXPECT_EQ(restarted->stringForKey("state"), "kept");
    EXPECT_TRUE(console.lines().empty());
}

TEST_F(UserDefaultsTest, CorruptOrTruncatedFilesAreReportedAndReplacedByEmptyDefaults)
{
    auto good = reopen();
    fill(*good);
    ASSERT_TRUE(good->synchronize());
    auto binary = *readFile(file);
    std::string xml = *PropertyList::toXml(good->dictionaryRepresentation());

    // The truncated cases are cut from valid output, seven bytes off the saved file and twenty off
    // the XML, so only the missing end makes them bad. The last case is a well-formed property
    // list whose root is an array, which is refused as well.
    const std::pair<const char*, std::string> cases[] = {
        { "empty", "" },
        { "garbage", "\x01\x02 not a plist at all" },
        { "truncated binary", std::string(binary.begin(), binary.begin() + static_cast<long>(binary.size() - 7)) },
        { "truncated XML", xml.substr(0, xml.size() - 20) },
        { "not a dictionary", *PropertyList::toXml(Value::array({ Value(1) })) },
    };
    for (const auto& [label, contents] : cases) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(writeFileAtomically(file, contents));
        test::ConsoleCapture console;
        auto d = reopen();
        EXPECT_TRUE(console.contains(LogLevel::Error, "User defaults unreadable"));
        EXPECT_TRUE(d->dictionaryRepresentation().entries().empty());
        // The next synchronize replaces the bad file with a readable one.
        d->setBool(true, "isSFXOn");
        ASSERT_TRUE(d->synchronize());
        auto back = PropertyList::fromFile(file);
        ASSERT_TRUE(back) << back.error();
        // The new key stands alone: nothing was salvaged from the bad file.
        EXPECT_EQ(back->entries().keys(), std::vector<std::string> { "isSFXOn" });
    }
}

TEST_F(UserDefaultsTest, StandardDefaultsFollowTheCurrentHome)
{
    auto first = UserDefaults::standardUserDefaults();
    EXPECT_EQ(first->file(), temp.home().defaultsFile());
    EXPECT_EQ(UserDefaults::standardUserDefaults(), first);
    first->setString("one", "home");
    ASSERT_TRUE(first->synchronize());
    {
        // Making a TempHome switches the current home, and its end switches back, which the read
        // after this scope relies on.
        test::TempHome other;
        auto second = UserDefaults::standardUserDefaults();
        EXPECT_NE(second, first);
        EXPECT_EQ(second->file(), other.home().defaultsFile());
        EXPECT_FALSE(second->contains("home"));
    }
    // The value was synchronized earlier, so this holds whether the first instance is reused or
    // its file is read again.
    EXPECT_EQ(UserDefaults::standardUserDefaults()->stringForKey("home"), "one");
}

TEST_F(UserDefaultsTest, SynchronizeWithoutChangesWritesNothing)
{
    // A missing file opens as empty defaults with no change pending, so synchronize succeeds
    // without creating it.
    auto d = reopen();
    ASSERT_TRUE(d->synchronize());
    EXPECT_FALSE(fs::exists(file));
}

} // namespace
