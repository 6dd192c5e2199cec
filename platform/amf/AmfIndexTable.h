#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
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
        std::uint64_t tail = 0;
        if (n > 0) // an empty view may have no data at all
            std::memcpy(&tail, p, n);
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

// A key's index in an encoder's reference table, kept in one open-addressed array: a lookup
// touches one or two neighbouring slots and an entry costs no allocation of its own.
template <class Key, class Hash> class AmfIndexTable {
public:
    static constexpr std::uint32_t kAbsent = UINT32_MAX;

    std::size_t size() const { return m_size; }
    void clear()
    {
        m_slots.clear();
        m_size = 0;
    }

    std::uint32_t find(const Key& key) const { return find(key, Hash {}(key)); }
    std::uint32_t find(const Key& key, std::uint64_t hash) const
    {
        if (m_slots.empty())
            return kAbsent;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = m_slots[i];
            if (slot.index == kAbsent)
                return kAbsent;
            if (slot.hash == hash && slot.key == key)
                return slot.index;
        }
    }

    // The key must be absent.
    void insert(const Key& key, std::uint32_t index) { insert(key, Hash {}(key), index); }
    void insert(const Key& key, std::uint64_t hash, std::uint32_t index)
    {
        // At most half full, so probes stay short and an empty slot always ends them.
        if (2 * (m_size + 1) > m_slots.size())
            grow();
        place(Slot { hash, key, index });
        ++m_size;
    }

private:
    struct Slot {
        std::uint64_t hash = 0;
        Key key {};
        std::uint32_t index = kAbsent;
    };

    void place(const Slot& entry)
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = entry.hash & mask;
        while (m_slots[i].index != kAbsent)
            i = (i + 1) & mask;
        m_slots[i] = entry;
    }

    void grow()
    {
        std::vector<Slot> old(m_slots.empty() ? 64 : 2 * m_slots.size());
        old.swap(m_slots);
        for (const Slot& slot : old)
            if (slot.index != kAbsent)
                place(slot);
    }

    std::vector<Slot> m_slots;
    std::size_t m_size = 0;
};

} // namespace tessaly
