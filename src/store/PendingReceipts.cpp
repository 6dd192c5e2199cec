#include "store/PendingReceipts.h"

#include "foundation/ApplicationHome.h"
#include "foundation/FileUtils.h"
#include "foundation/PropertyList.h"
#include "foundation/Value.h"
#include "server/Logger/TraceLog.h"

#include <algorithm>

namespace tessaly {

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
    if (!std::filesystem::exists(std::filesystem::symlink_status(m_file, ec)))
        return;
    auto read = PropertyList::fromFile(m_file, kFileLimit);
    if (!read || !read->isArray()) {
        // Paid receipts may be inside: set aside for a person to look at, never overwritten.
        TRACE_LINE(kTraceErr, "the pending receipts cannot be read; the file is kept as .broken");
        std::filesystem::rename(m_file, m_file.string() + ".broken", ec);
        return;
    }
    for (const Value& item : read->items()) {
        if (!item.isKeyed() || !item["transaction"].isString() || !item["receipt"].isString())
            continue;
        m_entries.push_back(
            { item["transaction"].asString(), item["product"].isString() ? item["product"].asString() : std::string(),
                item["receipt"].asString(), false });
    }
}

Status PendingReceipts::save() const
{
    Value list = Value::array();
    for (const Entry& entry : m_entries) {
        list.append(Value::dictionary({ { "transaction", Value(entry.transactionIdentifier) },
            { "product", Value(entry.productIdentifier) }, { "receipt", Value(entry.receipt) } }));
    }
    auto bytes = PropertyList::toBinary(list);
    if (!bytes)
        return Status::failure(bytes.error());
    std::error_code ec;
    std::filesystem::create_directories(m_file.parent_path(), ec);
    return writeFileAtomically(m_file, *bytes, WriteDurability::Flushed, FileAccess::OwnerOnly);
}

bool PendingReceipts::contains(const std::string& receipt) const
{
    return std::any_of(
        m_entries.begin(), m_entries.end(), [&](const Entry& entry) { return entry.receipt == receipt; });
}

const PendingReceipts::Entry* PendingReceipts::next() const
{
    for (const Entry& entry : m_entries) {
        if (!entry.waitsForNextStart)
            return &entry;
    }
    return nullptr;
}

Status PendingReceipts::add(Entry entry)
{
    if (contains(entry.receipt))
        return {};
    m_entries.push_back(std::move(entry));
    Status saved = save();
    if (!saved)
        m_entries.pop_back();
    return saved;
}

Status PendingReceipts::remove(const std::string& receipt)
{
    const auto before = m_entries.size();
    std::erase_if(m_entries, [&](const Entry& entry) { return entry.receipt == receipt; });
    return m_entries.size() == before ? Status {} : save();
}

Status PendingReceipts::holdUntilNextStart(const std::string& receipt)
{
    const auto held = std::stable_partition(
        m_entries.begin(), m_entries.end(), [&](const Entry& entry) { return entry.receipt != receipt; });
    if (held == m_entries.end())
        return {};
    for (auto it = held; it != m_entries.end(); ++it)
        it->waitsForNextStart = true;
    return save();
}

} // namespace tessaly
