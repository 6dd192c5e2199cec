/*
 * Keeps paid receipts in m_entries and in one text file, and chooses which may be sent next.
 * Construction loads the file, either an earlier property list, which is rewritten as lines, or
 * lines that each carry a checksum; setAside tries to rename a file with unreadable content and
 * records the result in m_damage. add, remove and refused change m_entries and rewrite the whole
 * file through save. next and nextRetryAt only read the schedule, with times in seconds on the
 * caller's clock. Pointers from find and next point into m_entries, so they must not be used after
 * add or remove changes the list.
 */
#include "store/PendingReceipts.h"

#include "foundation/ApplicationHome.h"
#include "foundation/ConsoleLog.h"
#include "foundation/FileUtils.h"
#include "foundation/PropertyList.h"
#include "foundation/Value.h"
#include "server/Logger/TraceLog.h"

#include <fmt/format.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace tessaly {

namespace {

// Names tried for the file set aside, so that an earlier one is never overwritten.
constexpr int kAsideNames = 1000;

// Takes one half of a byte, 0 to 15: 7 gives '7' and 11 gives 'b'.
char hexDigit(unsigned value)
{
    return static_cast<char>(value < 10 ? '0' + value : 'a' + (value - 10));
}

// Hexadecimal keeps spaces and line feeds inside a text from being taken for separators in the
// file: "K" becomes "4b". Reading as unsigned char matters, since a negative char would shift into
// a value far above 15.
std::string hexOf(std::string_view text)
{
    std::string hex;
    hex.reserve(text.size() * 2);
    for (unsigned char c : text) {
        hex += hexDigit(c >> 4);
        hex += hexDigit(c & 15);
    }
    return hex;
}

std::optional<std::string> textOfHex(std::string_view hex)
{
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::string text;
    text.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        // Both digits must be used up: for "4g" the parse stops after the 4 without an error, and
        // only the end position shows it.
        if (ec != std::errc() || end != hex.data() + i + 2)
            return std::nullopt;
        text += static_cast<char>(value);
    }
    return text;
}

std::uint32_t checksumOf(std::string_view text)
{
    return static_cast<std::uint32_t>(
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

// Accepts a text only when all of it is the number, so "12x" and an empty field give none; a value
// too large for T gives none as well.
template <typename T> std::optional<T> numberOf(std::string_view text, int base = 10)
{
    T value {};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// "<checksum> <refusals> <retryAt in ms> <transaction> <product> <receipt>", the texts in hexadecimal,
// the checksum (CRC-32) over everything after its own field and space.
std::string lineOf(const PendingReceipts::Entry& entry)
{
    const std::string body
        = fmt::format("{} {} {} {} {}", entry.refusals, static_cast<std::int64_t>(std::floor(entry.retryAt * 1000)),
            hexOf(entry.transactionIdentifier), hexOf(entry.productIdentifier), hexOf(entry.receipt));
    // The checksum is padded to eight digits, because entryOf expects the separating space at
    // index 8.
    return fmt::format("{:08x} {}\n", checksumOf(body), body);
}

std::optional<PendingReceipts::Entry> entryOf(std::string_view line)
{
    // The length test comes before line[8], so a short line is rejected without reading past its
    // end.
    if (line.size() > PendingReceipts::kEntryLimit || line.size() < 9 || line[8] != ' ')
        return std::nullopt;
    const std::string_view body = line.substr(9);
    const auto sum = numberOf<std::uint32_t>(line.substr(0, 8), 16);
    if (!sum || *sum != checksumOf(body))
        return std::nullopt;
    std::vector<std::string_view> fields;
    // Splits at each single space and keeps empty fields, so an entry without a product still
    // counts five: "0 0 41  62" gives "0", "0", "41", "" and "62".
    for (std::size_t from = 0;;) {
        const std::size_t space = body.find(' ', from);
        fields.push_back(body.substr(from, space == std::string_view::npos ? std::string_view::npos : space - from));
        if (space == std::string_view::npos)
            break;
        from = space + 1;
    }
    if (fields.size() != 5)
        return std::nullopt;
    const auto refusals = numberOf<int>(fields[0]);
    const auto retryAt = numberOf<std::int64_t>(fields[1]);
    auto transaction = textOfHex(fields[2]);
    auto product = textOfHex(fields[3]);
    auto receipt = textOfHex(fields[4]);
    // Transaction and product may be empty, but the receipt may not: it is what entries are found
    // and compared by.
    if (!refusals || *refusals < 0 || !retryAt || !transaction || !product || !receipt || receipt->empty())
        return std::nullopt;
    return PendingReceipts::Entry { std::move(*transaction), std::move(*product), std::move(*receipt), *refusals,
        static_cast<double>(*retryAt) / 1000 };
}

// Recognises a binary property list by its opening bytes and an XML one by '<' as the first
// character that is not blank. An empty or blank file is neither and goes to loadLines.
bool startsEarlierForm(const std::vector<std::uint8_t>& bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.starts_with("bplist"))
        return true;
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '<';
}

// A waiting time past the longest step is a clock set back since it was written: not waited for.
bool isDue(const PendingReceipts::Entry& entry, double now)
{
    // With a step of 300 s and the clock at 1000, an entry set for 1300 waits, while one set for
    // 1301 is due at once.
    return entry.retryAt <= now || entry.retryAt > now + PendingReceipts::backoffAfter(entry.refusals);
}

} // namespace

PendingReceipts::PendingReceipts()
    : PendingReceipts(ApplicationHome::current()->root() / kFileName)
{
}

PendingReceipts::PendingReceipts(std::filesystem::path file)
    : m_file(std::move(file))
{
    load();
}

void PendingReceipts::load()
{
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone goes on to the read
    // and its error, and is not taken for a first start without a file.
    if (!std::filesystem::exists(std::filesystem::symlink_status(m_file, ec)))
        return;
    auto bytes = readFile(m_file, kFileLimit);
    if (!bytes) {
        // Paid receipts may be inside: set aside for a person to look at, never overwritten.
        setAside(bytes.error(), 0);
        return;
    }
    if (startsEarlierForm(*bytes)) {
        // An unreadable list skips the save. When the save fails, the entries are still used from
        // memory and the atomic write leaves the earlier file for the next start to convert.
        if (loadEarlierForm(*bytes) && !save())
            TRACE_LINE(kTraceErr, "the pending receipts stay in their earlier form for now");
        return;
    }
    loadLines(*bytes);
}

bool PendingReceipts::loadEarlierForm(const std::vector<std::uint8_t>& bytes)
{
    auto read = PropertyList::fromBytes(std::span<const std::uint8_t>(bytes));
    if (!read || !read->isArray()) {
        setAside(read ? "the property list holds no list" : read.error(), 0);
        return false;
    }
    for (const Value& item : read->items()) {
        // Items without a text transaction or receipt are passed over, as are repeated receipts; a
        // missing product is accepted as empty.
        if (!item.isKeyed() || !item["transaction"].isString() || !item["receipt"].isString()
            || item["receipt"].asString().empty() || contains(item["receipt"].asString()))
            continue;
        m_entries.push_back({ item["transaction"].asString(),
            item["product"].isString() ? item["product"].asString() : std::string(), item["receipt"].asString() });
    }
    return true;
}

void PendingReceipts::loadLines(const std::vector<std::uint8_t>& bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::size_t unreadable = 0;
    bool first = true;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = text.find('\n', from);
        // A last line without its line feed is one the write never finished, or a cut.
        const bool whole = end != std::string_view::npos;
        const std::string_view line = text.substr(from, whole ? end - from : std::string_view::npos);
        from = whole ? end + 1 : text.size();
        // The exchange clears the flag on the first line whatever it holds, so the header is
        // accepted only there. A first line that is something else is read as an entry.
        if (std::exchange(first, false) && line == kHeader)
            continue;
        auto entry = whole ? entryOf(line) : std::nullopt;
        if (!entry) {
            ++unreadable;
            continue;
        }
        // A repeated receipt is dropped without counting as unreadable; the earlier line wins.
        if (!contains(entry->receipt))
            m_entries.push_back(std::move(*entry));
    }
    if (first)
        return; // an empty file: a loss the disk made, reported by nobody's receipts
    if (unreadable == 0)
        return;
    setAside(fmt::format("{} of its lines cannot be read", unreadable), unreadable);
    // The lines that were read are written again only once the file as it was is safe aside.
    if (m_damage && !m_damage->keptAs.empty()) {
        // The rename has moved the damaged file away, so this writes a new one. With three entry
        // lines and one bad checksum, the new file holds the two good ones and the set-aside file
        // all three.
        if (Status saved = save(); !saved)
            TRACE_LINE(kTraceErr, "the pending receipts read cannot be written again: {}", saved.error());
    } else {
        m_entries.clear();
    }
}

void PendingReceipts::setAside(const std::string& reason, std::size_t unreadableLines)
{
    std::error_code ec;
    Damage damage { unreadableLines, {}, reason };
    // Tries the ending ".broken", then ".broken.2", ".broken.3" and so on until a rename works. A
    // failed rename ends the search with keptAs empty, which tells loadLines that the file has not
    // moved.
    for (int i = 1; i <= kAsideNames && damage.keptAs.empty(); ++i) {
        std::filesystem::path aside = m_file.string() + ".broken" + (i == 1 ? std::string() : "." + std::to_string(i));
        // rename can replace an existing file, so a taken name has to be passed over first.
        if (std::filesystem::exists(std::filesystem::symlink_status(aside, ec)))
            continue;
        std::filesystem::rename(m_file, aside, ec);
        if (ec)
            break;
        damage.keptAs = std::move(aside);
    }
    const std::string report = fmt::format("the pending receipts cannot all be read ({}); {}, {} entries read", reason,
        damage.keptAs.empty() ? std::string("the file stays where it is")
                              : "the file is kept as " + damage.keptAs.filename().string(),
        m_entries.size());
    TRACE_LINE(kTraceErr, "{}", report);
    ConsoleLog::error(report);
    m_damage = std::move(damage);
}

Status PendingReceipts::save() const
{
    std::string text = std::string(kHeader) + "\n";
    for (const Entry& entry : m_entries)
        text += lineOf(entry);
    std::error_code ec;
    // An error here is not looked at, because a missing directory then makes the write below fail,
    // and that status is returned.
    std::filesystem::create_directories(m_file.parent_path(), ec);
    return writeFileAtomically(m_file, text, WriteDurability::Flushed, FileAccess::OwnerOnly);
}

bool PendingReceipts::contains(const std::string& receipt) const
{
    return find(receipt) != nullptr;
}

// Compares the full receipt text, and answers null when none matches.
const PendingReceipts::Entry* PendingReceipts::find(const std::string& receipt) const
{
    const auto it = std::find_if(
        m_entries.begin(), m_entries.end(), [&](const Entry& entry) { return entry.receipt == receipt; });
    return it == m_entries.end() ? nullptr : &*it;
}

const PendingReceipts::Entry* PendingReceipts::next(double now) const
{
    const Entry* best = nullptr;
    // The lower pair goes first: receipts added in this run before those loaded from the file,
    // then the fewer refusals, so (0, 0) comes before (1, 0) and that before (1, 3). The strict
    // comparison below leaves a tie with the entry listed earlier, the older one.
    const auto rank = [this](const Entry& entry) {
        return std::pair { m_addedNow.contains(entry.receipt) ? 0 : 1, entry.refusals };
    };
    for (const Entry& entry : m_entries) {
        if (isDue(entry, now) && (!best || rank(entry) < rank(*best)))
            best = &entry;
    }
    return best;
}

// Covers each entry, due or not; the observer asks only after next found nothing due. Without
// entries there is no time.
std::optional<double> PendingReceipts::nextRetryAt() const
{
    std::optional<double> first;
    for (const Entry& entry : m_entries) {
        if (!first || entry.retryAt < *first)
            first = entry.retryAt;
    }
    return first;
}

double PendingReceipts::backoffAfter(int refusals)
{
    constexpr int steps = static_cast<int>(std::size(kRefusalBackoff));
    // Refusals count from 1 and the table from 0. The clamp gives 0 refusals the first step and
    // holds high counts at the last: with four steps, 9 refusals would use index 3.
    return kRefusalBackoff[std::clamp(refusals, 1, steps) - 1];
}

Status PendingReceipts::add(Entry entry)
{
    // A receipt already listed is a success without a write, and keeps its refusals and waiting
    // time.
    if (contains(entry.receipt))
        return {};
    m_entries.push_back(std::move(entry));
    Status saved = save();
    // entry has been moved from by now, so the receipt is read from the list. On a failed write
    // the entry is taken out again, so a caller told of failure finds nothing listed.
    if (saved)
        m_addedNow.insert(m_entries.back().receipt);
    else
        m_entries.pop_back();
    return saved;
}

Status PendingReceipts::remove(const std::string& receipt)
{
    const auto before = m_entries.size();
    std::erase_if(m_entries, [&](const Entry& entry) { return entry.receipt == receipt; });
    m_addedNow.erase(receipt);
    // An unknown receipt succeeds without a write. When the write fails, the entry is gone from
    // memory but may still be in the file, and so be loaded at the next start.
    return m_entries.size() == before ? Status {} : save();
}

Status PendingReceipts::refused(const std::string& receipt, double now)
{
    auto it = std::find_if(
        m_entries.begin(), m_entries.end(), [&](const Entry& entry) { return entry.receipt == receipt; });
    if (it == m_entries.end())
        return {};
    // The cap of 1048576 keeps the count from overflowing; the waiting time has long reached its
    // last step by then.
    it->refusals = std::min(it->refusals + 1, 1 << 20);
    // Kept to the millisecond, as the file keeps it, and never later than the step.
    it->retryAt = std::floor((now + backoffAfter(it->refusals)) * 1000) / 1000;
    return save();
}

} // namespace tessaly
