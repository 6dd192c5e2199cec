#include "Value.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

#include <sys/single_threaded.h>

namespace tessaly {

namespace {

// Readers return references, so they need objects of static lifetime to answer with when the kind
// does not match or a key is absent.
const std::string kEmptyString;
const std::vector<Value> kEmptyItems;
const std::vector<std::uint8_t> kEmptyBytes;
const Dictionary kEmptyDictionary;
const XmlData kEmptyXml;
const std::shared_ptr<Record> kNoRecord;
const Value kNull;

// Shared data lives in one block after the count of the values that hold it. While the process
// has one thread the count changes without a locked instruction, as the standard library's
// shared pointers do.
using RefCount = std::atomic<std::size_t>;
constexpr std::size_t kDataOffset = sizeof(RefCount);

// The data pointer a value holds is the only address kept; the count is found kDataOffset bytes
// before it, for heap and arena blocks alike.
RefCount& countOf(const void* data)
{
    return *reinterpret_cast<RefCount*>(const_cast<char*>(static_cast<const char*>(data)) - kDataOffset);
}

// Returns data whose count is already 1, and the Value that takes the pointer owns that count
// without calling addRef. The assertion matters because the data starts only kDataOffset bytes
// into the block, which would break a stricter alignment.
template <class T, class... Args> void* makeShared(Args&&... args)
{
    static_assert(alignof(T) <= kDataOffset);
    void* block = ::operator new(kDataOffset + sizeof(T));
    new (block) RefCount(1);
    void* data = static_cast<char*>(block) + kDataOffset;
    try {
        new (data) T(std::forward<Args>(args)...);
    } catch (...) {
        ::operator delete(block);
        throw;
    }
    return data;
}

// The count's top bit marks a block made in an arena; the address of its chunk sits before the
// count. The count itself never comes near that bit.
constexpr std::size_t kInArena = std::size_t { 1 } << (8 * sizeof(std::size_t) - 1);
// An arena block is laid out as chunk address, count, data. With 8-byte pointers and counts the
// data starts at byte 16, and countOf still finds the count directly before it.
constexpr std::size_t kArenaOffset = kDataOffset + sizeof(void*);

// A block made in an arena, its count set: where its data goes, or nullptr when the block is too
// large for a chunk.
void* arenaBlock(void* block)
{
    if (!block)
        return nullptr;
    new (static_cast<char*>(block) + sizeof(void*)) RefCount(1 | kInArena);
    return static_cast<char*>(block) + kArenaOffset;
}

// The text's header as the GNU C++ library lays a std::string out (Value relies on that already),
// pointing at characters that follow it in the same block: a text made in an arena is one block.
struct TextHeader {
    char* chars;
    std::size_t size;
    std::size_t capacity;
    std::size_t unused;
};
static_assert(sizeof(TextHeader) == sizeof(std::string));

// Keeps what follows 8-byte aligned: 53 becomes 60 & ~7 = 56, while 56 stays 56.
std::size_t roundUp8(std::size_t n)
{
    return (n + 7) & ~std::size_t { 7 };
}

// The same for a list (std::vector's three pointers): a small array made in an arena has its
// items in its own block. Its list is never let go of as a list: it is forgotten first.
struct ListHeader {
    Value* start;
    Value* finish;
    Value* end;
};
static_assert(sizeof(ListHeader) == sizeof(std::vector<Value>));

// Computes where in-block items would sit and does not tell whether there are any;
// holdsItemsInBlock answers that.
Value* itemsInBlock(const void* data)
{
    return reinterpret_cast<Value*>(const_cast<char*>(static_cast<const char*>(data)) + roundUp8(sizeof(ArrayData)));
}

// The address test rejects an arena array whose list has moved to storage of its own, and an empty
// one, whose list pointer is null. The arena bit is checked as well, because a matching address
// alone would not prove that the items belong to this block.
bool holdsItemsInBlock(const ArrayData& array)
{
    return array.items.data() == itemsInBlock(&array) && array.items.data()
        && (countOf(&array).load(std::memory_order_relaxed) & kInArena);
}

// Overwrites the three pointers without freeing or destroying anything, so the list must own no
// storage by then: either it is empty or its items were in the block and are already destroyed.
void setList(std::vector<Value>& list, const ListHeader& header)
{
    std::memcpy(static_cast<void*>(&list), &header, sizeof header);
}

// Lets go of the items an array holds in its block and leaves its list empty.
void forgetItemsInBlock(ArrayData& array)
{
    std::destroy(array.items.begin(), array.items.end());
    setList(array.items, ListHeader {});
}

} // namespace

// A chunk's count is the blocks still held in it plus a bias while the arena makes blocks in it,
// so making a block changes no shared count: the arena takes the bias back, less the blocks it
// made, when it moves on.
struct ValueArena::Chunk {
    RefCount live;
    std::size_t unused;
};

namespace {

// Far above the number of blocks a 64 KiB chunk can hold, so the count cannot reach zero while the
// arena is still making blocks there, even if every earlier one has been released.
constexpr std::size_t kChunkBias = std::size_t { 1 } << 60;
constexpr std::size_t kFirstChunk = 4096;
// To 64 KiB: smaller chunks, which a value kept from a reply would keep less of, cost the decode
// more where the allocator gives the freed top back to the system (its default thresholds).
constexpr std::size_t kChunkDoublings = 4;
// Larger blocks are made on their own.
constexpr std::size_t kLargestArenaBlock = 1024;

// Takes `n` off a chunk's count; true when that was the last of it.
bool dropFromChunk(RefCount& live, std::size_t n)
{
    if (__libc_single_threaded) {
        const std::size_t left = live.load(std::memory_order_relaxed) - n;
        live.store(left, std::memory_order_relaxed);
        return left == 0;
    }
    // fetch_sub gives the count from before, so equality with n means nothing is left. Acquire and
    // release order makes the other threads' last use of the chunk visible to the thread that
    // frees it.
    return live.fetch_sub(n, std::memory_order_acq_rel) == n;
}

void freeChunk(void* chunk)
{
    ::operator delete(chunk);
}

// Lets go of a block made in an arena, whose data is gone: its chunk goes with its last block.
void releaseArenaBlock(void* data) noexcept
{
    void* chunk;
    std::memcpy(&chunk, static_cast<char*>(data) - kArenaOffset, sizeof chunk);
    if (dropFromChunk(static_cast<RefCount*>(chunk)[0], 1))
        freeChunk(chunk);
}

// A heap block is freed by itself, from its count onwards. An arena block only gives back its
// share of the chunk.
template <class T> void destroyShared(void* data, bool inArena) noexcept
{
    if (!inArena) {
        static_cast<T*>(data)->~T();
        ::operator delete(static_cast<char*>(data) - kDataOffset);
        return;
    }
    // A text made in an arena has its characters in its block: nothing of its own to free.
    if constexpr (!std::is_same_v<T, std::string>)
        static_cast<T*>(data)->~T();
    releaseArenaBlock(data);
}

void appendQuoted(std::string& out, const std::string& s)
{
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

// Declared ahead because dictionaries and values describe each other in turn.
void describeInto(std::string& out, const Value& v);

// Writes the entries without braces, so that an object can put them after its $class entry and an
// array can wrap its associative part.
void describeDictionary(std::string& out, const Dictionary& d)
{
    bool first = true;
    for (const auto& [k, val] : d) {
        if (!first)
            out += ',';
        first = false;
        appendQuoted(out, k);
        out += ':';
        describeInto(out, val);
    }
}

void describeInto(std::string& out, const Value& v)
{
    switch (v.kind()) {
    case ValueKind::Null: out += "null"; break;
    case ValueKind::Undefined: out += "undefined"; break;
    case ValueKind::Bool: out += v.asBool() ? "true" : "false"; break;
    case ValueKind::Integer: out += std::to_string(v.asInt()); break;
    // Seventeen significant digits are enough to read the same double back. A whole number gets a
    // suffix to tell it from an integer, so 3 is written as 3.0; the n in the search set leaves
    // nan and inf alone, as both contain it.
    case ValueKind::Double: {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", v.asDouble());
        std::string s = buf;
        if (s.find_first_of(".eEn") == std::string::npos)
            s += ".0";
        out += s;
        break;
    }
    case ValueKind::String: appendQuoted(out, v.asString()); break;
    case ValueKind::Date: {
        char buf[48];
        std::snprintf(buf, sizeof buf, "{\"$date\":%.17g}", v.asDate());
        out += buf;
        break;
    }
    case ValueKind::Bytes: {
        static const char* hex = "0123456789abcdef";
        out += "{\"$bytes\":\"";
        for (auto b : v.asBytes()) {
            out += hex[b >> 4];
            out += hex[b & 15];
        }
        out += "\"}";
        break;
    }
    case ValueKind::Xml:
        out += "{\"$xml\":";
        appendQuoted(out, v.asXml().text);
        out += '}';
        break;
    case ValueKind::Array:
    case ValueKind::Vector: {
        out += '[';
        bool first = true;
        for (const auto& item : v.items()) {
            if (!first)
                out += ',';
            first = false;
            describeInto(out, item);
        }
        // The associative part follows the items as one more element: items 1 and 2 with a = 3
        // give [1,2,{"a":3}], and without items [{"a":3}].
        if (v.isArray() && !v.assoc().empty()) {
            out += first ? "" : ",";
            out += '{';
            describeDictionary(out, v.assoc());
            out += '}';
        }
        out += ']';
        break;
    }
    case ValueKind::Dictionary:
        out += '{';
        describeDictionary(out, v.entries());
        out += '}';
        break;
    case ValueKind::Object:
        out += "{\"$class\":";
        appendQuoted(out, v.className());
        // The comma belongs to the $class entry, since describeDictionary writes none before its
        // first entry.
        if (!v.entries().empty())
            out += ',';
        describeDictionary(out, v.entries());
        out += '}';
        break;
    // A map's keys may be values of any kind, so entries are written as [key,value] pairs instead
    // of as names.
    case ValueKind::Map: {
        out += "{\"$dict\":[";
        bool first = true;
        for (const auto& [k, val] : v.mapData()->entries) {
            if (!first)
                out += ',';
            first = false;
            out += '[';
            describeInto(out, k);
            out += ',';
            describeInto(out, val);
            out += ']';
        }
        out += "]}";
        break;
    }
    }
}

} // namespace

// A null pointer gives an empty text, not a null value.
Value::Value(const char* s)
    : Value(std::string_view(s ? s : ""))
{
}
// The string object is kept inside the value whatever its length, so copying this value copies the
// characters; sharedText makes the counted kind.
Value::Value(std::string s)
{
    setText(std::move(s), false);
}
Value::Value(std::string_view s)
{
    setText(std::string(s), false);
}
Value::Value(std::vector<Value> items)
    : Value(ValueKind::Array, makeShared<ArrayData>(ArrayData { std::move(items), {} }))
{
}
Value::Value(Dictionary dict)
    : Value(ValueKind::Dictionary, makeShared<Dictionary>(std::move(dict)))
{
}

// Only from a scalar state (a constructor's).
void Value::setText(std::string&& text, bool share)
{
    if (!share || text.size() <= kInlineText)
        new (&m_text) std::string(std::move(text));
    else
        setScalar(ValueKind::String).shared = makeShared<std::string>(std::move(text));
}

// The old content is let go of before `text` is read, so `text` must not view characters this
// value owns.
void Value::assignText(std::string_view text)
{
    if (ownsSomething())
        release();
    if (text.size() <= kInlineText)
        placeShortText(text.data(), text.size());
    else
        new (&m_text) std::string(text);
}

Value& Value::assignOver(const Value& other)
{
    if (this != &other) {
        // Through a copy: `other` may live inside the container this value lets go of.
        Value copy(other);
        moveAssign(copy);
    }
    return *this;
}

void Value::moveAssign(Value& other) noexcept
{
    // With nothing to let go of, no intermediate value is needed.
    if (!ownsSomething()) {
        moveIn(other);
        return;
    }
    // Taken first: `other` may live inside the container this value lets go of.
    Value taken(std::move(other));
    release();
    moveIn(taken);
}

// A text held in place is duplicated; everything else takes the same pointer and one more count.
// The pointer is copied first because addRef works on this value's own pointer.
void Value::copyOwned(const Value& other)
{
    if (other.inlineText()) {
        new (&m_text) std::string(other.m_text);
    } else {
        copyScalar(other);
        addRef();
    }
}

// `other` is left null, never a kind without its data.
void Value::moveOwned(Value& other) noexcept
{
    if (other.inlineText()) {
        new (&m_text) std::string(std::move(other.m_text));
        other.release();
        return;
    }
    copyScalar(other);
    other.m_tagged = Tagged {};
}

void Value::addRef() const noexcept
{
    RefCount& count = countOf(m_tagged.shared);
    if (__libc_single_threaded)
        count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    else
        count.fetch_add(1, std::memory_order_relaxed);
}

// Lets go of a long list's values in order, with the blocks of the values a few places ahead
// and what those hold already asked of memory: a list of thousands of objects no longer sits in
// the core's cache, and letting each go would otherwise wait on its block, then on its members.
void Value::releaseAhead(std::vector<Value>& values) noexcept
{
    // A value's block is asked for eight places ahead and its contents four places ahead, by when
    // the block should have arrived. Value 20, for example, has its block fetched at step 12, its
    // contents at step 16 and is released at step 20.
    constexpr std::size_t kBlockAhead = 8;
    constexpr std::size_t kContentsAhead = 4;
    const auto prefetchList = [](const Value* first, std::size_t count) {
        const char* at = reinterpret_cast<const char*>(first);
        const char* end = at + count * sizeof(Value);
        // One request for each 64 bytes, a common cache line size.
        for (; at < end; at += 64)
            __builtin_prefetch(at);
    };
    const std::size_t n = values.size();
    Value* v = values.data();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kBlockAhead < n && v[i + kBlockAhead].holdsRef())
            __builtin_prefetch(static_cast<char*>(v[i + kBlockAhead].m_tagged.shared) - kDataOffset);
        if (i + kContentsAhead < n) {
            const Value& ahead = v[i + kContentsAhead];
            if (ahead.is(ValueKind::Object)) {
                const Dictionary& members = static_cast<const ObjectData*>(ahead.m_tagged.shared)->members;
                // valueAt(0) needs an entry to exist.
                if (!members.empty())
                    prefetchList(&members.valueAt(0), members.size());
            } else if (ahead.is(ValueKind::Array)) {
                const auto& items = static_cast<const ArrayData*>(ahead.m_tagged.shared)->items;
                prefetchList(items.data(), items.size());
            }
        }
        if (v[i].ownsSomething())
            v[i].release();
    }
}

// Lets go of this value's count of its shared data, and of the data with the last count.
void Value::dropRef() noexcept
{
    RefCount& count = countOf(m_tagged.shared);
    std::size_t before;
    if (__libc_single_threaded) {
        before = count.load(std::memory_order_relaxed);
        // The arena bit is masked off before the comparison, so the last count of an arena block
        // also reads as 1. In that case nothing is stored, as the block is about to go.
        if ((before & ~kInArena) != 1) {
            count.store(before - 1, std::memory_order_relaxed);
            return;
        }
    } else if (before = count.fetch_sub(1, std::memory_order_acq_rel); (before & ~kInArena) != 1) {
        return;
    }
    const bool inArena = before & kInArena;
    // The kind is the sole record of what type the data has, so each case must name the type its
    // factory passed to makeShared.
    switch (kind()) {
    case ValueKind::String: destroyShared<std::string>(m_tagged.shared, inArena); break;
    case ValueKind::Date: destroyShared<double>(m_tagged.shared, inArena); break;
    case ValueKind::Bytes: destroyShared<std::vector<std::uint8_t>>(m_tagged.shared, inArena); break;
    case ValueKind::Xml: destroyShared<XmlData>(m_tagged.shared, inArena); break;
    case ValueKind::Array:
        if (auto* array = static_cast<ArrayData*>(m_tagged.shared);
            inArena && !array->assoc && array->items.data() == itemsInBlock(array)) {
            // A reply's small array: its items in its own block are all it holds, so its list
            // and its empty associative part have nothing to let go of.
            std::destroy(array->items.begin(), array->items.end());
            releaseArenaBlock(array);
            break;
        }
        // Done before the list itself is destroyed, which then meets only null values.
        if (auto& items = static_cast<ArrayData*>(m_tagged.shared)->items; items.size() >= kReleaseAheadFrom)
            releaseAhead(items);
        // Reached by an arena array that also has an associative part. Without this step the
        // vector's destructor would try to free an address in the middle of the block.
        if (inArena && holdsItemsInBlock(*static_cast<ArrayData*>(m_tagged.shared)))
            forgetItemsInBlock(*static_cast<ArrayData*>(m_tagged.shared));
        destroyShared<ArrayData>(m_tagged.shared, inArena);
        break;
    case ValueKind::Dictionary: destroyShared<Dictionary>(m_tagged.shared, inArena); break;
    case ValueKind::Object: destroyShared<ObjectData>(m_tagged.shared, inArena); break;
    case ValueKind::Vector:
        if (auto& items = static_cast<VectorData*>(m_tagged.shared)->items; items.size() >= kReleaseAheadFrom)
            releaseAhead(items);
        destroyShared<VectorData>(m_tagged.shared, inArena);
        break;
    case ValueKind::Map: destroyShared<MapData>(m_tagged.shared, inArena); break;
    default: break;
    }
}

// Leaves a null value.
void Value::release() noexcept
{
    if (inlineText())
        m_text.~basic_string();
    else if (holdsRef())
        dropRef();
    new (&m_tagged) Tagged {};
}

// Suits a long text that many values repeat: copies then cost a count and not the characters.
// Short text is still kept in place.
Value Value::sharedText(std::string_view text)
{
    Value v;
    v.setText(std::string(text), true);
    return v;
}

Value Value::sharedText(std::string_view text, ValueArena& arena)
{
    Value v;
    v.assignText(text, arena);
    return v;
}

// As in assignText, `text` must not view what this value owns, since that is released first.
void Value::assignArenaText(std::string_view text, ValueArena& arena)
{
    if (ownsSomething())
        release();
    if (text.size() <= kInlineText) {
        placeShortText(text.data(), text.size());
        return;
    }
    // Room for the header, the characters and a closing zero. With 8-byte words, 20 characters
    // take 32 + 20 + 1 = 53, rounded to 56, plus 16 in front: 72 bytes.
    void* data = arenaBlock(arena.allocate(kArenaOffset + roundUp8(sizeof(TextHeader) + text.size() + 1)));
    // Too large for the arena, so the text gets a heap block of its own, still shared.
    if (!data) {
        setText(std::string(text), true);
        return;
    }
    char* chars = static_cast<char*>(data) + sizeof(TextHeader);
    std::memcpy(chars, text.data(), text.size());
    chars[text.size()] = '\0';
    // Capacity equals size: the characters fill their place exactly and have no room to grow.
    const TextHeader header { chars, text.size(), text.size(), 0 };
    std::memcpy(data, &header, sizeof header);
    setScalar(ValueKind::String).shared = data;
}

Value Value::array(std::size_t count, ValueArena& arena)
{
    // Bounding count first keeps the multiplication from overflowing. allocate may still refuse a
    // count at the limit, since the offset and the ArrayData come on top.
    void* data = count <= kLargestArenaBlock / sizeof(Value)
        ? arenaBlock(arena.allocate(kArenaOffset + roundUp8(sizeof(ArrayData)) + count * sizeof(Value)))
        : nullptr;
    // The fallback gives the same result, count null values, in an ordinary list.
    if (!data) {
        Value v = array();
        v.mutableItems().resize(count);
        return v;
    }
    auto* made = new (data) ArrayData {};
    // An empty array keeps null list pointers, so it is not taken for one with items in its block.
    if (count > 0) {
        Value* items = itemsInBlock(data);
        std::uninitialized_value_construct_n(items, count);
        // The end equals the finish, so the list has no spare room. The slots are meant to be
        // filled through itemSlots(); mutableItems() first moves them to a list that can grow.
        setList(made->items, ListHeader { items, items + count, items + count });
    }
    return Value(ValueKind::Array, data);
}

// Returns a block whose first bytes hold the chunk's address; arenaBlock sets the count behind it.
// Pass sizes that are multiples of 8, as the callers here do, because the next block starts right
// after this one.
void* ValueArena::allocate(std::size_t bytes)
{
    if (bytes > kLargestArenaBlock)
        return nullptr;
    if (std::size_t(m_end - m_next) < bytes) {
        // Chunks double from a small first one, so a small reply takes little.
        const std::size_t size = kFirstChunk << std::min<std::size_t>(m_chunks, kChunkDoublings);
        // Allocated before the current chunk is retired, so if this throws the arena is unchanged.
        auto* chunk = static_cast<Chunk*>(::operator new(sizeof(Chunk) + size));
        new (&chunk->live) RefCount(kChunkBias);
        // Must come before m_made is reset, because retire() uses the old chunk's tally.
        retire();
        m_chunk = chunk;
        m_next = reinterpret_cast<char*>(chunk + 1);
        m_end = m_next + size;
        m_made = 0;
        ++m_chunks;
    }
    void* block = m_next;
    m_next += bytes;
    // Counted here, in the arena, and not in the chunk's atomic; retire() settles the difference.
    ++m_made;
    std::memcpy(block, &m_chunk, sizeof m_chunk);
    return block;
}

// Values made in the arena may outlive it: their chunks stay until the last block is released.
ValueArena::~ValueArena()
{
    retire();
}

// Suppose three blocks were made and one is already released: the count is the bias less 1, taking
// off the bias less 3 leaves 2, and the chunk waits for those two. If nothing is left, it is freed
// here.
void ValueArena::retire()
{
    if (m_chunk && dropFromChunk(m_chunk->live, kChunkBias - m_made))
        freeChunk(m_chunk);
    m_chunk = nullptr;
}

Value Value::undefined()
{
    Value v;
    v.setScalar(ValueKind::Undefined);
    return v;
}

Value Value::date(double secondsSince1970)
{
    // An identity of its own, as the remoting format gives dates: a date met twice in a reply
    // stays one date and is written back as a reference.
    return Value(ValueKind::Date, makeShared<double>(secondsSince1970));
}

Value Value::bytes(std::vector<std::uint8_t> data)
{
    return Value(ValueKind::Bytes, makeShared<std::vector<std::uint8_t>>(std::move(data)));
}

Value Value::xml(std::string text, bool document)
{
    return Value(ValueKind::Xml, makeShared<XmlData>(XmlData { std::move(text), document }));
}

Value Value::array(std::vector<Value> items)
{
    return Value(std::move(items));
}

Value Value::dictionary(std::initializer_list<std::pair<std::string, Value>> entries)
{
    return Value(Dictionary(entries));
}

Value Value::object(std::string className, Dictionary members, std::shared_ptr<Record> record)
{
    return object(std::make_shared<const std::string>(std::move(className)), std::move(members), std::move(record));
}

// Takes the name as a shared string, so that many objects of one class can hold a single copy. A
// null name reads as empty through className().
Value Value::object(std::shared_ptr<const std::string> className, Dictionary members, std::shared_ptr<Record> record)
{
    auto* data = static_cast<ObjectData*>(makeShared<ObjectData>());
    data->classNameText = std::move(className);
    data->members = std::move(members);
    data->record = std::move(record);
    return Value(ValueKind::Object, data);
}

const std::string& ObjectData::className() const
{
    return classNameText ? *classNameText : kEmptyString;
}

Value Value::vector(VectorType type, std::vector<Value> items, bool fixed, std::string objectType)
{
    return Value(
        ValueKind::Vector, makeShared<VectorData>(VectorData { type, fixed, std::move(objectType), std::move(items) }));
}

// Entries keep the order given, and equal keys are not merged.
Value Value::map(std::vector<std::pair<Value, Value>> entries, bool weakKeys)
{
    return Value(ValueKind::Map, makeShared<MapData>(MapData { weakKeys, std::move(entries) }));
}

// Looks at booleans and numbers alone: any text, even "true", gives false. NaN gives true, since
// it is unequal to zero.
bool Value::asBool() const
{
    switch (kind()) {
    case ValueKind::Bool: return m_tagged.b;
    case ValueKind::Integer: return m_tagged.i != 0;
    case ValueKind::Double: return m_tagged.d != 0;
    default: return false;
    }
}

// Converts numbers and booleans; text gives 0. Doubles are cut toward zero, so -2.7 becomes -2.
std::int64_t Value::asInt() const
{
    switch (kind()) {
    case ValueKind::Integer: return m_tagged.i;
    case ValueKind::Bool: return m_tagged.b ? 1 : 0;
    case ValueKind::Double: {
        // Casting NaN or an out-of-range double to an integer is undefined in C++, so these are
        // settled first. The bound used is 2^63, the first double too large for the type.
        if (std::isnan(m_tagged.d))
            return 0;
        if (m_tagged.d >= 9.2233720368547758e18)
            return INT64_MAX;
        if (m_tagged.d <= -9.2233720368547758e18)
            return INT64_MIN;
        return static_cast<std::int64_t>(m_tagged.d);
    }
    default: return 0;
    }
}

double Value::asDouble() const
{
    switch (kind()) {
    case ValueKind::Double: return m_tagged.d;
    // Integers beyond 2^53 in size may be rounded, as a double has 53 bits of precision.
    case ValueKind::Integer: return static_cast<double>(m_tagged.i);
    case ValueKind::Bool: return m_tagged.b ? 1 : 0;
    default: return 0;
    }
}

// Text may sit in the value, in a shared block or in XML data. The reference holds only while this
// value keeps its content.
const std::string& Value::asString() const
{
    if (inlineText())
        return m_text;
    if (is(ValueKind::String))
        return *static_cast<const std::string*>(m_tagged.shared);
    if (is(ValueKind::Xml))
        return static_cast<const XmlData*>(m_tagged.shared)->text;
    return kEmptyString;
}

double Value::asDate() const
{
    return is(ValueKind::Date) ? *static_cast<const double*>(m_tagged.shared) : 0;
}

const std::vector<std::uint8_t>& Value::asBytes() const
{
    return is(ValueKind::Bytes) ? *static_cast<const std::vector<std::uint8_t>*>(m_tagged.shared) : kEmptyBytes;
}

const XmlData& Value::asXml() const
{
    return is(ValueKind::Xml) ? *static_cast<const XmlData*>(m_tagged.shared) : kEmptyXml;
}

const std::vector<Value>& Value::items() const
{
    if (is(ValueKind::Array))
        return static_cast<const ArrayData*>(m_tagged.shared)->items;
    if (is(ValueKind::Vector))
        return static_cast<const VectorData*>(m_tagged.shared)->items;
    return kEmptyItems;
}

// A value that is neither an array nor a vector loses its content and becomes an empty array. The
// list is the shared one, so changes are seen by every value holding it.
std::vector<Value>& Value::mutableItems()
{
    if (is(ValueKind::Vector))
        return static_cast<VectorData*>(m_tagged.shared)->items;
    if (!is(ValueKind::Array))
        *this = Value::array();
    auto& array = *static_cast<ArrayData*>(m_tagged.shared);
    // A list that may change its length must be one of its own.
    if (holdsItemsInBlock(array)) {
        // The items are moved out, the block's emptied shells are destroyed, and then the new list
        // takes over. Growing the in-block list directly would make the vector free memory it
        // never allocated.
        std::vector<Value> own(
            std::make_move_iterator(array.items.begin()), std::make_move_iterator(array.items.end()));
        forgetItemsInBlock(array);
        array.items = std::move(own);
    }
    return array.items;
}

// Gives access to existing items without a way to change their number, so items in an arena block
// can stay where they are. Other kinds give an empty span.
std::span<Value> Value::itemSlots()
{
    if (is(ValueKind::Array))
        return static_cast<ArrayData*>(m_tagged.shared)->items;
    if (is(ValueKind::Vector))
        return static_cast<VectorData*>(m_tagged.shared)->items;
    return {};
}

// For an array this counts the items and leaves out the associative part. Text, bytes and scalars
// give 0.
std::size_t Value::size() const
{
    switch (kind()) {
    case ValueKind::Array:
    case ValueKind::Vector: return items().size();
    case ValueKind::Dictionary:
    case ValueKind::Object: return entries().size();
    case ValueKind::Map: return mapData()->entries.size();
    default: return 0;
    }
}

// An index past the end, or a value that is no list, gives the null value.
const Value& Value::at(std::size_t index) const
{
    const auto& list = items();
    return index < list.size() ? list[index] : kNull;
}

void Value::append(Value v)
{
    mutableItems().push_back(std::move(v));
}

const Dictionary& Value::assoc() const
{
    if (!is(ValueKind::Array))
        return kEmptyDictionary;
    const auto& assoc = static_cast<const ArrayData*>(m_tagged.shared)->assoc;
    return assoc ? *assoc : kEmptyDictionary;
}

// The associative dictionary is created at the first write, so arrays without one carry just a
// null pointer.
Dictionary& Value::mutableAssoc()
{
    if (!is(ValueKind::Array))
        *this = Value::array();
    auto& assoc = static_cast<ArrayData*>(m_tagged.shared)->assoc;
    if (!assoc)
        assoc = std::make_unique<Dictionary>();
    return *assoc;
}

const Dictionary& Value::entries() const
{
    if (is(ValueKind::Dictionary))
        return *static_cast<const Dictionary*>(m_tagged.shared);
    if (is(ValueKind::Object))
        return static_cast<const ObjectData*>(m_tagged.shared)->members;
    return kEmptyDictionary;
}

// Turns any kind but an object or a dictionary into an empty dictionary, dropping its content.
// Readers should use entries(), which changes nothing.
Dictionary& Value::mutableEntries()
{
    if (is(ValueKind::Object))
        return static_cast<ObjectData*>(m_tagged.shared)->members;
    if (!is(ValueKind::Dictionary))
        *this = Value(Dictionary {});
    return *static_cast<Dictionary*>(m_tagged.shared);
}

const Value* Value::find(std::string_view key) const
{
    if (!isKeyed())
        return nullptr;
    return entries().find(key);
}

// An absent key and a key stored with null give the same answer; find() tells them apart.
const Value& Value::operator[](std::string_view key) const
{
    const Value* v = find(key);
    return v ? *v : kNull;
}

void Value::set(std::string key, Value v)
{
    mutableEntries().set(std::move(key), std::move(v));
}

bool Value::remove(std::string_view key)
{
    // The kind is tested first, because mutableEntries() would replace a value without keys by an
    // empty dictionary.
    return isKeyed() && mutableEntries().remove(key);
}

const std::string& Value::className() const
{
    return is(ValueKind::Object) ? static_cast<const ObjectData*>(m_tagged.shared)->className() : kEmptyString;
}

const std::shared_ptr<Record>& Value::record() const
{
    return is(ValueKind::Object) ? static_cast<const ObjectData*>(m_tagged.shared)->record : kNoRecord;
}

// The record belongs to the shared object data, so each value that holds the object sees it. Other
// kinds ignore the call.
void Value::setRecord(std::shared_ptr<Record> record)
{
    if (auto* data = mutableObjectData())
        data->record = std::move(record);
}

const ObjectData* Value::objectData() const
{
    return is(ValueKind::Object) ? static_cast<const ObjectData*>(m_tagged.shared) : nullptr;
}

ObjectData* Value::mutableObjectData()
{
    return is(ValueKind::Object) ? static_cast<ObjectData*>(m_tagged.shared) : nullptr;
}

const VectorData* Value::vectorData() const
{
    return is(ValueKind::Vector) ? static_cast<const VectorData*>(m_tagged.shared) : nullptr;
}

const MapData* Value::mapData() const
{
    return is(ValueKind::Map) ? static_cast<const MapData*>(m_tagged.shared) : nullptr;
}

const void* Value::identity() const
{
    // A string's shared text is no identity: equal strings are one value.
    return holdsRef() && !is(ValueKind::String) ? m_tagged.shared : nullptr;
}

// Takes no count, so some value must keep the data alive until fromBorrowed() is called. Scalars
// and in-place text have no shared data and come back as null.
Value::Borrowed Value::borrow() const
{
    return { holdsRef() ? m_tagged.shared : nullptr, kind() };
}

Value Value::fromBorrowed(const Borrowed& borrowed)
{
    Value v;
    // Relies on the order of ValueKind: the kinds before String have no counted data.
    if (!borrowed.data || borrowed.kind < ValueKind::String)
        return v;
    v.setScalar(borrowed.kind).shared = const_cast<void*>(borrowed.data);
    // Only after the pointer is set, since addRef finds the count through it. From here on the
    // result owns a share of its own.
    v.addRef();
    return v;
}

// Rebuilds containers recursively on the heap, also when the original sits in an arena. One array
// held in two places becomes two separate arrays.
Value Value::deepCopy() const
{
    switch (kind()) {
    case ValueKind::Date: return Value::date(asDate());
    case ValueKind::Bytes: return Value::bytes(asBytes());
    case ValueKind::Xml: return Value::xml(asXml().text, asXml().document);
    case ValueKind::Array: {
        Value copy = Value::array();
        for (const auto& item : items())
            copy.append(item.deepCopy());
        // mutableAssoc() is reached only if there is an entry, so an array without an associative
        // part gets no empty one.
        for (const auto& [k, v] : assoc())
            copy.mutableAssoc().set(k, v.deepCopy());
        return copy;
    }
    case ValueKind::Dictionary:
    case ValueKind::Object: {
        Dictionary d;
        for (const auto& [k, v] : entries())
            d.set(k, v.deepCopy());
        if (is(ValueKind::Dictionary))
            return Value(std::move(d));
        // The record is not duplicated: copy and original point to the same one. The two fields
        // set below are not among object()'s parameters and have to be carried over by hand.
        Value copy = Value::object(className(), std::move(d), record());
        copy.mutableObjectData()->sealedCount = objectData()->sealedCount;
        copy.mutableObjectData()->dynamic = objectData()->dynamic;
        return copy;
    }
    case ValueKind::Vector: {
        const auto* vd = vectorData();
        std::vector<Value> items;
        for (const auto& item : vd->items)
            items.push_back(item.deepCopy());
        return Value::vector(vd->type, std::move(items), vd->fixed, vd->objectType);
    }
    case ValueKind::Map: {
        std::vector<std::pair<Value, Value>> entries;
        for (const auto& [k, v] : mapData()->entries)
            entries.emplace_back(k.deepCopy(), v.deepCopy());
        return Value::map(std::move(entries), mapData()->weakKeys);
    }
    // Scalars and text. A shared text may keep its block, because no mutable accessor here changes
    // it in place.
    default: return *this;
    }
}

// Compares by content, with no conversion between kinds: integer 1 and double 1.0 differ.
bool Value::operator==(const Value& other) const
{
    if (kind() != other.kind())
        return false;
    // The same block is equal to itself, which saves walking large shared containers.
    if (holdsRef() && other.holdsRef() && m_tagged.shared == other.m_tagged.shared)
        return true;
    switch (kind()) {
    case ValueKind::Null:
    case ValueKind::Undefined: return true;
    case ValueKind::Bool: return m_tagged.b == other.m_tagged.b;
    case ValueKind::Integer: return m_tagged.i == other.m_tagged.i;
    case ValueKind::Double:
        // NaN equals NaN here, unlike in plain C++, so a copy compares equal to its original.
        return m_tagged.d == other.m_tagged.d || (std::isnan(m_tagged.d) && std::isnan(other.m_tagged.d));
    case ValueKind::Date: {
        const double a = asDate(), b = other.asDate();
        return a == b || (std::isnan(a) && std::isnan(b));
    }
    case ValueKind::String: return asString() == other.asString();
    case ValueKind::Bytes: return asBytes() == other.asBytes();
    case ValueKind::Xml: return asXml().text == other.asXml().text && asXml().document == other.asXml().document;
    case ValueKind::Array: return items() == other.items() && assoc() == other.assoc();
    case ValueKind::Dictionary: return entries() == other.entries();
    // The record, sealedCount and dynamic take no part in the comparison.
    case ValueKind::Object: return className() == other.className() && entries() == other.entries();
    case ValueKind::Vector: {
        const auto *a = vectorData(), *b = other.vectorData();
        return a->type == b->type && a->fixed == b->fixed && a->objectType == b->objectType && a->items == b->items;
    }
    case ValueKind::Map: {
        const auto *a = mapData(), *b = other.mapData();
        // Entries are compared in order, so the same pairs in another order make a different map.
        return a->weakKeys == b->weakKeys && a->entries == b->entries;
    }
    }
    return false;
}

std::string Value::describe() const
{
    std::string out;
    describeInto(out, *this);
    return out;
}

Dictionary::Names::Names(std::vector<std::string> keys)
    : m_keys(std::move(keys))
{
    if (m_keys.size() >= kIndexFrom)
        buildIndex();
}

Dictionary::Names::Names(const Names& other)
    : m_keys(other.m_keys)
    , m_index(other.m_index ? std::make_unique<Index>(*other.m_index) : nullptr)
{
}

// Returns the number of keys when the key is absent, so callers test the result against the size.
// Short lists have no index and are searched in order.
std::size_t Dictionary::Names::position(std::string_view key) const
{
    if (!m_index) {
        const std::size_t n = m_keys.size();
        for (std::size_t i = 0; i < n; ++i)
            if (m_keys[i] == key)
                return i;
        return n;
    }
    auto it = m_index->find(key);
    return it == m_index->end() ? m_keys.size() : it->second;
}

void Dictionary::Names::buildIndex()
{
    if (!m_index)
        m_index = std::make_unique<Index>();
    m_index->clear();
    // Reserves for the keys' whole capacity, so appends that follow need not rehash at once.
    m_index->reserve(std::max(m_keys.capacity(), 2 * kIndexFrom));
    // The first of equal keys is the one found, as the search in order finds it.
    for (std::size_t i = 0; i < m_keys.size(); ++i)
        m_index->emplace(m_keys[i], i);
}

// The index is built whole when the size reaches kIndexFrom, then grows by one key an append.
void Dictionary::Names::append(std::string key)
{
    m_keys.push_back(std::move(key));
    if (m_keys.size() == kIndexFrom)
        buildIndex();
    else if (m_index)
        m_index->emplace(m_keys.back(), m_keys.size() - 1);
}

// Every key after the removed one moves down a place, so the stored positions are stale and the
// index is rebuilt. Below kIndexFrom it is dropped, and append() builds it again when the size
// returns to that number.
void Dictionary::Names::erase(std::size_t at)
{
    m_keys.erase(m_keys.begin() + static_cast<std::ptrdiff_t>(at));
    if (m_keys.size() < kIndexFrom)
        m_index.reset();
    else
        buildIndex();
}

Dictionary::Dictionary(std::initializer_list<Entry> entries)
{
    // A repeated key keeps its first place and takes its last value: a=1, b=2, a=3 gives a=3, b=2.
    for (const auto& e : entries)
        set(e.first, e.second);
}

// Starts with one null value for each name, because m_values and the name list must match position
// by position.
Dictionary::Dictionary(std::shared_ptr<const Names> names)
    : m_names(std::move(names))
    , m_values(m_names ? m_names->size() : 0)
{
}

// Call before any change to the keys. If two dictionaries share a name list and one adds a key,
// that one goes on with its own copy and the other keeps the old list.
Dictionary::Names& Dictionary::ownNames()
{
    if (!m_names)
        m_names = std::make_shared<Names>();
    else if (m_names.use_count() != 1)
        m_names = std::make_shared<Names>(*m_names);
    // Held by this dictionary alone, so nobody else sees the change.
    return const_cast<Names&>(*m_names);
}

// The pointer leads into m_values and is invalid after an entry is added or removed.
const Value* Dictionary::find(std::string_view key) const
{
    const std::size_t at = position(key);
    return at < m_values.size() ? &m_values[at] : nullptr;
}

Value* Dictionary::find(std::string_view key)
{
    const std::size_t at = position(key);
    return at < m_values.size() ? &m_values[at] : nullptr;
}

// A known key keeps its place and leaves the name list shared; a new one goes to the end of both
// lists.
void Dictionary::set(std::string key, Value v)
{
    const std::size_t at = position(key);
    if (at < m_values.size()) {
        m_values[at] = std::move(v);
        return;
    }
    ownNames().append(std::move(key));
    m_values.push_back(std::move(v));
}

// Skips the search, so the caller must know that the key is not there yet. The reference lasts
// until the dictionary next adds or removes an entry.
Value& Dictionary::appendAbsent(std::string_view key, Value v)
{
    ownNames().append(std::string(key));
    return m_values.emplace_back(std::move(v));
}

void Dictionary::reserve(std::size_t n)
{
    m_values.reserve(n);
    // Gives up sharing at once, since reserving is meant for keys about to be added.
    Names& names = ownNames();
    names.m_keys.reserve(n);
}

bool Dictionary::remove(std::string_view key)
{
    const std::size_t pos = position(key);
    if (pos >= m_values.size())
        return false;
    // Found before anything changes: the key may be a view of a text this dictionary holds.
    m_values.erase(m_values.begin() + static_cast<std::ptrdiff_t>(pos));
    ownNames().erase(pos);
    return true;
}

void Dictionary::clear()
{
    m_values.clear();
    // Lets go of the name list without emptying it, as other dictionaries may still be using it.
    m_names.reset();
}

std::vector<std::string> Dictionary::keys() const
{
    return m_names ? m_names->keys() : std::vector<std::string> {};
}

// Order counts: the same entries added in another order compare unequal. Dictionaries that share a
// name list skip the comparison of keys.
bool Dictionary::operator==(const Dictionary& other) const
{
    if (size() != other.size())
        return false;
    if (m_names != other.m_names)
        for (std::size_t i = 0; i < size(); ++i)
            if (keyAt(i) != other.keyAt(i))
                return false;
    return m_values == other.m_values;
}

} // namespace tessaly
