// The file of paid receipts not yet credited, damaged: cut short, one entry of 20 MB, a line of
// noise, an earlier build's property list whole and cut. What can be read is read entry by entry;
// the file as it was is kept aside and the loss reported; nothing is overwritten.

#include "foundation/FileUtils.h"
#include "foundation/PropertyList.h"
#include "foundation/Value.h"
#include "store/PendingReceipts.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

namespace tessaly::test {
namespace {

// Binary mode keeps every byte as it is on disk, which the comparisons of whole files rely on. A
// file that cannot be opened reads as an empty string.
std::string readAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before the next line of a test opens it.
void writeAll(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// Keeps the order of the entries, so comparing with a list checks order as well as presence.
std::vector<std::string> transactionsOf(const PendingReceipts& receipts)
{
    std::vector<std::string> ids;
    for (const auto& entry : receipts.entries())
        ids.push_back(entry.transactionIdentifier);
    return ids;
}

class PendingReceiptsTests : public ::testing::Test {
protected:
    std::filesystem::path file() const { return home.root() / PendingReceipts::kFileName; }
    // The first name a damaged file is moved to. While it is taken, the next damaged file gets
    // ".broken.2" instead.
    std::filesystem::path aside() const { return file().string() + ".broken"; }

    // Ten receipts of a kilobyte each, the third refused twice.
    void writeTen()
    {
        // The receipts are local to this helper, so what the tests read afterwards comes from the
        // file and not from memory. Each receipt holds a line feed of its own, which must survive
        // in a file written as one line per entry.
        PendingReceipts receipts(file());
        for (int i = 0; i < 10; ++i) {
            ASSERT_TRUE(receipts.add(
                { "T-" + std::to_string(i), "Cn.gold.52", std::string(1000, char('a' + i)) + "\nline two" }));
        }
        // A refusal finds its entry by the receipt's text, not by the transaction, and takes the
        // time it happened. The two calls leave T-2 with 2 refusals, the later one at 1100.
        ASSERT_TRUE(receipts.refused(std::string(1000, 'c') + "\nline two", 1000));
        ASSERT_TRUE(receipts.refused(std::string(1000, 'c') + "\nline two", 1100));
    }

    TempHome home;
};

TEST_F(PendingReceiptsTests, EveryEntryAndItsScheduleIsReadBackAsWritten)
{
    writeTen();
    const PendingReceipts again(file());
    ASSERT_EQ(again.entries().size(), 10u);
    EXPECT_FALSE(again.damage());
    const PendingReceipts::Entry& third = again.entries()[2];
    EXPECT_EQ(third.receipt, std::string(1000, 'c') + "\nline two");
    EXPECT_EQ(third.refusals, 2);
    // The wait counts from the latest refusal and the second one uses index 1: 1100 + 300 gives
    // 1400.
    EXPECT_DOUBLE_EQ(third.retryAt, 1100 + PendingReceipts::kRefusalBackoff[1]);
    EXPECT_FALSE(std::filesystem::exists(aside()));
}

TEST_F(PendingReceiptsTests, ADamagedFileKeepsEveryEntryItCanReadAndSetsTheRestAside)
{
    struct Case {
        const char* label;
        std::function<std::string(const std::string&)> damage;
        std::vector<std::string> kept; // the transactions read
    };
    // Ten entries of about one length follow a header, which pushes the end of the fifth past the
    // middle of the file. Cutting in half therefore breaks T-4 and leaves four whole entries.
    const std::vector<std::string> firstFour { "T-0", "T-1", "T-2", "T-3" };
    std::vector<std::string> allButFive { "T-0", "T-1", "T-2", "T-3", "T-4", "T-6", "T-7", "T-8", "T-9" };
    // 20,971,520 characters without a line feed, so the reader meets them as a single line.
    const std::string huge(20u << 20, 'Z');
    const std::vector<Case> cases = {
        { "cut in half", [](const std::string& whole) { return whole.substr(0, whole.size() / 2); }, firstFour },
        { "an entry of 20 MB in the middle",
            [&](const std::string& whole) {
                // Despite its name, `fifth` is the offset just after the line feed that ends T-5's
                // line. The search for `start` goes backwards from fifth - 2, the last character
                // before that line feed, so it finds the end of the line before. The two offsets
                // enclose exactly T-5's line, which is replaced.
                const std::size_t fifth = whole.find("\n", whole.find("542d35")) + 1;
                const std::size_t start = whole.rfind('\n', fifth - 2) + 1;
                return whole.substr(0, start) + huge + "\n" + whole.substr(fifth);
            },
            allButFive },
        { "one byte of an entry changed",
            [](const std::string& whole) {
                std::string changed = whole;
                // Flips one bit and leaves the length and the line structure alone, so only a
                // check of the entry's content can tell. The entry must be left out, not read with
                // an altered value.
                changed[whole.find("542d35") + 20] ^= 1;
                return changed;
            },
            allButFive },
        { "noise and an empty line between entries",
            [](const std::string& whole) {
                const std::size_t fifth = whole.find("\n", whole.find("542d35")) + 1;
                // The noise and the empty line take the place of T-5's line, so T-5 is the one
                // missing here too.
                const std::size_t start = whole.rfind('\n', fifth - 2) + 1;
                return whole.substr(0, start) + "\x01\x02 noise\n\n" + whole.substr(fifth);
            },
            allButFive },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Both files must go before each case: a leftover copy would push the next one to
        // ".broken.2", and a leftover list would be added to by writeTen().
        std::filesystem::remove(aside());
        std::filesystem::remove(file());
        writeTen();
        const std::string damaged = c.damage(readAll(file()));
        writeAll(file(), damaged);

        // Constructing does all the work: it reads what it can, moves the damaged file aside and
        // writes the entries it read to a new file in its place.
        const PendingReceipts read(file());
        EXPECT_EQ(transactionsOf(read), c.kept);
        ASSERT_TRUE(read.damage());
        EXPECT_GE(read.damage()->unreadableLines, 1u);
        EXPECT_EQ(read.damage()->keptAs, aside());
        EXPECT_EQ(readAll(aside()), damaged) << "the file as it was, kept whole";
        // Guards the index. In both lists of kept transactions entry 2 is T-2, the one refused
        // twice.
        if (c.kept.size() > 2) {
            EXPECT_EQ(read.entries()[2].refusals, 2) << "an entry read keeps its schedule";
        }

        // What was read is the file now, whole.
        const PendingReceipts again(file());
        EXPECT_EQ(transactionsOf(again), c.kept);
        EXPECT_FALSE(again.damage());
    }
}

TEST_F(PendingReceiptsTests, ASecondDamageSetsAsideUnderANewNameAndOverwritesNothing)
{
    writeTen();
    writeAll(file(), readAll(file()).substr(0, 3000));
    const PendingReceipts first(file());
    ASSERT_TRUE(first.damage());
    const std::string keptFirst = readAll(aside());
    // The first read has already left a clean file here, so the added tail is fresh damage.
    // ".broken" is still taken, which is what forces the second name.
    writeAll(file(), readAll(file()) + "cut-off");
    const PendingReceipts second(file());
    ASSERT_TRUE(second.damage());
    EXPECT_EQ(second.damage()->keptAs, file().string() + ".broken.2");
    EXPECT_EQ(readAll(aside()), keptFirst);
    EXPECT_EQ(transactionsOf(second), transactionsOf(first));
}

TEST_F(PendingReceiptsTests, AnEarlierBuildsPropertyListIsReadOnceAndWrittenAgainInLines)
{
    // The earlier form is an array of dictionaries without any schedule; reading it once is enough
    // to have the file rewritten in lines.
    Value list = Value::array();
    for (const char* id : { "T-old-1", "T-old-2" })
        list.append(Value::dictionary({ { "transaction", Value(id) }, { "product", Value("Cn.gold.52") },
            { "receipt", Value(std::string("receipt of ") + id) } }));
    const auto bytes = PropertyList::toBinary(list);
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(writeFileAtomically(file(), *bytes));

    const PendingReceipts read(file());
    EXPECT_EQ(transactionsOf(read), (std::vector<std::string> { "T-old-1", "T-old-2" }));
    EXPECT_FALSE(read.damage());
    EXPECT_EQ(readAll(file()).rfind(PendingReceipts::kHeader, 0), 0u) << "written in the new form";
    const PendingReceipts again(file());
    EXPECT_EQ(transactionsOf(again), (std::vector<std::string> { "T-old-1", "T-old-2" }));
    EXPECT_EQ(again.entries()[1].receipt, "receipt of T-old-2");

    // An earlier list cut short cannot be read in parts: it is set aside whole and reported.
    const std::string cut(bytes->begin(), bytes->begin() + std::ptrdiff_t(bytes->size() / 2));
    writeAll(file(), cut);
    const PendingReceipts broken(file());
    EXPECT_TRUE(broken.entries().empty());
    ASSERT_TRUE(broken.damage());
    EXPECT_EQ(readAll(broken.damage()->keptAs), cut);
    // With no entry read, no new file is written, and the damaged one has been moved away, so the
    // path is free.
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(PendingReceiptsTests, ARefusedReceiptWaitsItsOwnStepWhileTheOthersGo)
{
    PendingReceipts receipts(file());
    ASSERT_TRUE(receipts.add({ "T-1", "Cn.gold.52", "r1" }));
    ASSERT_TRUE(receipts.add({ "T-2", "Cn.gold.52", "r2" }));
    ASSERT_TRUE(receipts.refused("r1", 1000));
    ASSERT_NE(receipts.next(1000), nullptr);
    EXPECT_EQ(receipts.next(1000)->receipt, "r2") << "the refused one holds nobody";
    ASSERT_TRUE(receipts.refused("r2", 1000));
    // r1 and r2 were both refused at 1000 with a first step of 60 s, so at 1059 nobody may go and
    // 1060 is the earliest time.
    EXPECT_EQ(receipts.next(1059), nullptr);
    EXPECT_EQ(receipts.nextRetryAt(), 1060);

    // Steps grow with each refusal and stop at the last.
    const double steps[] = { 60, 300, 1800, 7200, 21600, 86400, 86400 };
    double now = 1000;
    PendingReceipts one(home.root() / "one.plist");
    ASSERT_TRUE(one.add({ "T-9", "Cn.gold.52", "r9" }));
    // Each pass refuses at `now`, checks one second before the step ends and at its end, then
    // moves there: refused at 1000, due at 1060; refused at 1060, due at 1360. The seventh refusal
    // repeats 86400, as there is no longer step.
    for (double step : steps) {
        ASSERT_TRUE(one.refused("r9", now));
        EXPECT_EQ(one.next(now + step - 1), nullptr) << step;
        ASSERT_NE(one.next(now + step), nullptr) << step;
        now += step;
    }
    // A time past the longest step is a clock set back since: it is not waited for.
    EXPECT_NE(one.next(now - 2 * 86400), nullptr);
}

} // namespace
} // namespace tessaly::test
