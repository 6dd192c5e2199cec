#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tessaly {

// The hashes the encoders' tables use: texts sixteen bytes at a time, container addresses mixed.
struct AmfTextHash {
    std::uint64_t operator()(std::string_view text) const
    {
        const char* p = text.data();
        std::size_t n = text.size();
        std::uint64_t h = kSeed ^ n;
        std::uint64_t a = 0, b = 0;
        if (n > 16) {
            // Two independent lanes, so a long text is not one chain of multiplies.
            std::uint64_t h2 = h ^ kOdd;
            for (; n > 32; p += 32, n -= 32) {
                h = fold(load(p) ^ kOdd, load(p + 8) ^ h);
                h2 = fold(load(p + 16) ^ kMix, load(p + 24) ^ h2);
            }
            h ^= h2;
            if (n > 16) {
                h = fold(load(p) ^ kOdd, load(p + 8) ^ h);
                p += 16;
                n -= 16;
            }
            // The last sixteen bytes, overlapping what came before (the length is in the seed).
            a = load(p + n - 16);
            b = load(p + n - 8);
        } else if (n >= 8) {
            a = load(p);
            b = load(p + n - 8);
        } else if (n >= 4) {
            std::uint32_t first, last;
            std::memcpy(&first, p, 4);
            std::memcpy(&last, p + n - 4, 4);
            a = first;
            b = last;
        } else if (n > 0) {
            // An empty view may have no data.
            const auto byte = [p](std::size_t i) { return std::uint64_t { static_cast<unsigned char>(p[i]) }; };
            a = byte(0) << 16 | byte(n / 2) << 8 | byte(n - 1);
        }
        return fold(fold(a ^ kOdd, b ^ h) ^ kMix, h ^ kOdd);
    }

private:
    static constexpr std::uint64_t kSeed = 0x9e3779b97f4a7c15u;
    static constexpr std::uint64_t kOdd = 0xe7037ed1a0b428dbu;
    static constexpr std::uint64_t kMix = 0x8ebc6af09c88c6e3u;
    static std::uint64_t load(const char* p)
    {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        return word;
    }
    // Both halves of the full product: every input bit reaches every output bit.
    static std::uint64_t fold(std::uint64_t x, std::uint64_t y)
    {
        const unsigned __int128 product = static_cast<unsigned __int128>(x) * y;
        return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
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

// A key's index in an encoder's reference table, with no allocation per entry. Texts: the probed
// array holds only a tag of each key's hash and the entry's position, eight bytes a slot, so a
// lookup in a table of thousands of texts touches little memory; keys, hashes and indices sit in
// insertion order beside it and are read only when a tag matches. Addresses are as small as a
// tag, so their slots hold the key and its index themselves and a lookup reads one slot.
//
// probe() then add() enters an absent key with one search: the probe makes room first, so the
// slot it found is still free when the entry is added.
template <class Key, class Hash> class AmfIndexTable {
public:
    static constexpr std::uint32_t kAbsent = UINT32_MAX;

    // Where a key was looked for: its index, or kAbsent and the slot an entry for it takes.
    struct Probe {
        std::uint32_t index;
        std::uint32_t slot;
        std::uint64_t hash;
    };

    std::size_t size() const { return m_count; }
    // Empties the table and keeps its storage, for a table filled to a like size again.
    void reset()
    {
        static_assert(std::is_trivially_copyable_v<Slot>);
        if (!m_slots.empty())
            std::memset(static_cast<void*>(m_slots.data()), 0, m_slots.size() * sizeof(Slot));
        m_entries.clear();
        m_count = 0;
    }
    // Indices are below kAbsent.
    Probe probe(const Key& key, std::uint64_t hash)
    {
        // At most half full, so probes stay short and an empty slot always ends them.
        if (2 * (m_count + 1) > m_slots.size())
            rehash(m_slots.empty() ? kFirstSlots : 2 * m_slots.size());
        return search(key, hash);
    }
    Probe probe(const Key& key) { return probe(key, Hash {}(key)); }
    // The probe must have found the key absent, with no entry added since.
    void add(const Probe& probe, const Key& key, std::uint32_t index)
    {
        if constexpr (kKeyInSlot) {
            m_slots[probe.slot] = Slot { key, index + 1 };
        } else {
            m_slots[probe.slot] = Slot { tagOf(probe.hash), static_cast<std::uint32_t>(m_entries.size() + 1) };
            Entry& entry = m_entries.emplace_back();
            entry.hash = probe.hash;
            entry.key = key;
            entry.index = index;
            if constexpr (kKeyIsText)
                copyHead(entry.head, key);
        }
        ++m_count;
    }

private:
    static constexpr bool kKeyInSlot = std::is_pointer_v<Key>;
    static constexpr bool kKeyIsText = std::is_same_v<Key, std::string_view>;
    static constexpr std::size_t kHead = 16;
    static constexpr std::size_t kFirstSlots = 64;

    // An empty slot is all zero bytes, so emptying a table is a plain fill.
    struct TagSlot {
        std::uint32_t tag = 0;
        std::uint32_t ref = 0; // the entry's position + 1
        bool empty() const { return ref == 0; }
        std::uint32_t position() const { return ref - 1; }
    };
    struct KeySlot {
        Key key {};
        std::uint32_t ref = 0; // the index + 1
        bool empty() const { return ref == 0; }
        std::uint32_t index() const { return ref - 1; }
    };
    using Slot = std::conditional_t<kKeyInSlot, KeySlot, TagSlot>;
    struct PlainEntry {
        std::uint64_t hash;
        Key key;
        std::uint32_t index;
    };
    // A text's entry holds a copy of its first bytes: most texts a table finds again are short,
    // and comparing them here spares reading the container that holds the text.
    struct TextEntry {
        std::uint64_t hash;
        Key key;
        std::uint32_t index;
        char head[kHead];
    };
    using Entry = std::conditional_t<kKeyIsText, TextEntry, PlainEntry>;

    static bool same(const Entry& entry, const Key& key)
    {
        if constexpr (kKeyIsText) {
            const std::size_t n = key.size();
            if (n != entry.key.size())
                return false;
            return n <= kHead ? sameHead(entry.head, key.data(), n) : amfSameText(entry.key, key);
        } else {
            return entry.key == key;
        }
    }

    // The bytes of a text of up to kHead bytes, in at most two loads or stores of a word: each
    // half-width word covers the start and the (overlapping) end.
    static void copyHead(char* head, std::string_view text)
    {
        const char* p = text.data();
        const std::size_t n = text.size();
        if (n >= kHead) {
            std::memcpy(head, p, kHead);
        } else if (n >= 8) {
            std::memcpy(head, p, 8);
            std::memcpy(head + n - 8, p + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(head, p, 4);
            std::memcpy(head + n - 4, p + n - 4, 4);
        } else if (n > 0) {
            head[0] = p[0];
            head[n / 2] = p[n / 2];
            head[n - 1] = p[n - 1];
        }
    }
    static bool sameHead(const char* head, const char* p, std::size_t n)
    {
        const auto same
            = [head, p](std::size_t at, std::size_t width) { return std::memcmp(head + at, p + at, width) == 0; };
        if (n >= 8)
            return same(0, 8) && same(n - 8, 8);
        if (n >= 4)
            return same(0, 4) && same(n - 4, 4);
        return n == 0 || (head[0] == p[0] && head[n / 2] == p[n / 2] && head[n - 1] == p[n - 1]);
    }

    // The bits above those that pick the slot.
    static std::uint32_t tagOf(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

    // Slots are never empty here: the table is at most half full.
    Probe search(const Key& key, std::uint64_t hash) const
    {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = m_slots[i];
            if (slot.empty())
                return Probe { kAbsent, static_cast<std::uint32_t>(i), hash };
            if constexpr (kKeyInSlot) {
                if (slot.key == key)
                    return Probe { slot.index(), static_cast<std::uint32_t>(i), hash };
            } else if (slot.tag == tagOf(hash)) {
                const Entry& entry = m_entries[slot.position()];
                if (entry.hash == hash && same(entry, key))
                    return Probe { entry.index, static_cast<std::uint32_t>(i), hash };
            }
        }
    }

    std::size_t freeSlot(std::uint64_t hash) const
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = hash & mask;
        while (!m_slots[i].empty())
            i = (i + 1) & mask;
        return i;
    }

    void rehash(std::size_t slots)
    {
        if constexpr (kKeyInSlot) {
            std::vector<Slot> old(slots);
            old.swap(m_slots);
            for (const Slot& slot : old)
                if (!slot.empty())
                    m_slots[freeSlot(Hash {}(slot.key))] = slot;
        } else {
            m_slots.assign(slots, Slot {});
            for (std::size_t p = 0; p < m_entries.size(); ++p)
                m_slots[freeSlot(m_entries[p].hash)]
                    = Slot { tagOf(m_entries[p].hash), static_cast<std::uint32_t>(p + 1) };
        }
    }

    std::vector<Slot> m_slots;
    // Unused for keys held in their slots.
    std::vector<Entry> m_entries;
    std::size_t m_count = 0;
};

} // namespace tessaly
