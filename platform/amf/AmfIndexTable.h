#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tessaly {

// The hashes the encoders' tables use: texts eight bytes at a time, container addresses mixed.
struct AmfTextHash {
    std::uint64_t operator()(std::string_view text) const
    {
        std::uint64_t h = 0x9e3779b97f4a7c15u ^ text.size();
        const char* p = text.data();
        std::size_t n = text.size();
        for (; n >= 8; p += 8, n -= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            h = (h ^ word) * 0xff51afd7ed558ccdu;
            h ^= h >> 32;
        }
        // The last 0..7 bytes in at most two loads: copying them byte by byte into a word stalls
        // the load that follows. Texts of 8 bytes or more take their last eight (the overlap is
        // shifted out); shorter ones two overlapping halves. An empty view may have no data.
        std::uint64_t tail = 0;
        if (n > 0 && text.size() >= 8) {
            std::memcpy(&tail, text.data() + text.size() - 8, 8);
            tail >>= 8 * (8 - n);
        } else if (n >= 4) {
            std::uint32_t first, last;
            std::memcpy(&first, p, 4);
            std::memcpy(&last, p + n - 4, 4);
            tail = first | std::uint64_t { last } << 32;
        } else if (n > 0) {
            const auto byte = [p](std::size_t i) { return std::uint64_t { static_cast<unsigned char>(p[i]) }; };
            tail = byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16;
        }
        h = (h ^ tail) * 0xc4ceb9fe1a85ec53u;
        return h ^ h >> 29;
    }
};

struct AmfAddressHash {
    std::uint64_t operator()(const void* address) const
    {
        std::uint64_t h = reinterpret_cast<std::uintptr_t>(address) * 0x9e3779b97f4a7c15u;
        return h ^ h >> 31;
    }
};

// Equal texts, compared eight bytes at a time in line: the texts an encoder compares are mostly
// short names, for which a call to memcmp costs more than the comparison.
inline bool amfSameText(std::string_view a, std::string_view b)
{
    std::size_t n = a.size();
    if (n != b.size())
        return false;
    const char* p = a.data();
    const char* q = b.data();
    for (; n >= 8; p += 8, q += 8, n -= 8) {
        std::uint64_t x, y;
        std::memcpy(&x, p, 8);
        std::memcpy(&y, q, 8);
        if (x != y)
            return false;
    }
    for (; n > 0; ++p, ++q, --n)
        if (*p != *q)
            return false;
    return true;
}

// A key's index in an encoder's reference table. The probed array holds only a tag of each
// key's hash and the entry's position, eight bytes a slot, so a lookup in a table of thousands
// of texts touches little memory; keys, hashes and indices sit in insertion order beside it and
// are read only when a tag matches. No entry costs an allocation of its own.
template <class Key, class Hash> class AmfIndexTable {
public:
    static constexpr std::uint32_t kAbsent = UINT32_MAX;

    std::size_t size() const { return m_entries.size(); }
    void clear()
    {
        m_slots.clear();
        m_entries.clear();
    }

    std::uint32_t find(const Key& key) const { return find(key, Hash {}(key)); }
    std::uint32_t find(const Key& key, std::uint64_t hash) const
    {
        if (m_slots.empty())
            return kAbsent;
        const std::size_t mask = m_slots.size() - 1;
        const std::uint32_t tag = tagOf(hash);
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot slot = m_slots[i];
            if (slot.position == kAbsent)
                return kAbsent;
            if (slot.tag == tag) {
                const Entry& entry = m_entries[slot.position];
                if (entry.hash == hash && same(entry.key, key))
                    return entry.index;
            }
        }
    }

    // The key must be absent.
    void insert(const Key& key, std::uint32_t index) { insert(key, Hash {}(key), index); }
    void insert(const Key& key, std::uint64_t hash, std::uint32_t index)
    {
        // At most half full, so probes stay short and an empty slot always ends them.
        if (2 * (m_entries.size() + 1) > m_slots.size())
            grow();
        place(hash, static_cast<std::uint32_t>(m_entries.size()));
        m_entries.push_back(Entry { hash, key, index });
    }

private:
    struct Slot {
        std::uint32_t tag = 0;
        std::uint32_t position = kAbsent;
    };
    struct Entry {
        std::uint64_t hash;
        Key key;
        std::uint32_t index;
    };

    static bool same(const Key& a, const Key& b)
    {
        if constexpr (std::is_same_v<Key, std::string_view>)
            return amfSameText(a, b);
        else
            return a == b;
    }

    // The bits above those that pick the slot.
    static std::uint32_t tagOf(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

    void place(std::uint64_t hash, std::uint32_t position)
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = hash & mask;
        while (m_slots[i].position != kAbsent)
            i = (i + 1) & mask;
        m_slots[i] = Slot { tagOf(hash), position };
    }

    void grow()
    {
        m_slots.assign(m_slots.empty() ? 64 : 2 * m_slots.size(), Slot {});
        for (std::size_t p = 0; p < m_entries.size(); ++p)
            place(m_entries[p].hash, static_cast<std::uint32_t>(p));
    }

    std::vector<Slot> m_slots;
    std::vector<Entry> m_entries;
};

} // namespace tessaly
