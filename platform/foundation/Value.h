#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// Value tells a text it holds in place from its other kinds by the text's first word, the address
// of its characters, as the GNU C++ library lays a std::string out.
#if !defined(__GLIBCXX__) || !_GLIBCXX_USE_CXX11_ABI
#error "Value expects the GNU C++ library's std::string"
#endif

namespace tessaly {

class Value;
class Dictionary;

// Where a reader makes the blocks of the values it decodes: one after another in a few large
// chunks, so a reply of thousands of small arrays and texts costs a few allocations instead of
// one or two per value. A block lives as long as any value holds it, as a block of its own would;
// a chunk is freed when the arena and every block in it are gone. Copies of such values may go
// anywhere and live any time; only the arena itself belongs to one thread.
class ValueArena {
public:
    ValueArena() = default;
    ~ValueArena();
    ValueArena(const ValueArena&) = delete;
    ValueArena& operator=(const ValueArena&) = delete;

    // Chunks made so far (for tests and measurements).
    std::size_t chunks() const { return m_chunks; }

private:
    friend class Value;
    struct Chunk;
    // A block of `bytes` (a multiple of eight) that starts with the pointer to its chunk, or
    // nullptr when it is too large for a chunk.
    void* allocate(std::size_t bytes);
    // Lets go of the current chunk: it is freed with the last of its blocks.
    void retire();

    Chunk* m_chunk = nullptr;
    char* m_next = nullptr;
    char* m_end = nullptr;
    std::size_t m_made = 0; // blocks made in the current chunk
    std::size_t m_chunks = 0;
};

// Base of the game's records (the ...VO classes) that a decoded typed object can carry.
class Record {
public:
    virtual ~Record() = default;
};

enum class ValueKind {
    Null,
    Undefined,
    Bool,
    Integer,
    Double,
    String,
    Date,
    Bytes,
    Xml,
    Array,
    Dictionary,
    Object,
    Vector,
    Map,
};

// Element type of a typed vector as the remoting format carries it.
enum class VectorType { Int, Uint, Double, Object };

struct ArrayData;
struct ObjectData;
struct VectorData;
struct MapData;
struct XmlData {
    std::string text;
    bool document = false; // an XML document (legacy DOM) rather than E4X XML
};

// The one dynamic type of the program: what replies decode to and what records read.
// Containers (array, dictionary, object, vector, map, bytes) have reference semantics like the
// device's collection objects: copying a Value shares the container, and identity() tells two
// shared handles from two equal containers. deepCopy() gives an independent tree.
class Value {
public:
    Value() { }
    Value(std::nullptr_t) { }
    // Scalars copy in line; texts and shared data take the out-of-line path.
    Value(const Value& other) { copyIn(other); }
    Value(Value&& other) noexcept { moveIn(other); }
    // A value that holds nothing of its own (a scalar, as a reader's fresh slots are) takes the
    // other in place; otherwise the out-of-line path lets go of what it holds safely.
    Value& operator=(const Value& other)
    {
        if (ownsSomething())
            return assignOver(other);
        copyIn(other);
        return *this;
    }
    Value& operator=(Value&& other) noexcept
    {
        if (!ownsSomething())
            moveIn(other);
        else if (this != &other)
            moveAssign(other);
        return *this;
    }
    // Makes this value the string `text`, built in place.
    void assignText(std::string_view text);
    // The same, a long text made in a reader's arena (a short one is held in place).
    void assignText(std::string_view text, ValueArena& arena)
    {
        if (text.size() <= kInlineText && !ownsSomething())
            placeShortText(text.data(), text.size());
        else
            assignArenaText(text, arena);
    }
    ~Value()
    {
        // A short text in place has nothing to free.
        if (ownsSomething() && !shortText())
            release();
    }

    Value(bool b) { setScalar(ValueKind::Bool).b = b; }
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) Value(T i)
        : Value(static_cast<std::int64_t>(i), IntegerTag {})
    {
    }
    Value(double d) { setScalar(ValueKind::Double).d = d; }
    Value(float f)
        : Value(static_cast<double>(f))
    {
    }
    Value(const char* s);
    Value(std::string s);
    Value(std::string_view s);
    Value(std::vector<Value> items);
    Value(Dictionary dict);

    // A string lives in the value itself, or (made by sharedText, longer than this) in a text
    // shared by its copies and never changed once made, so copying it is a count, not a copy.
    static constexpr std::size_t kInlineText = 15;

    static Value undefined();
    // A string whose copies share one text (a long one; a short text is always held in place):
    // for a text that a reader hands out many times.
    static Value sharedText(std::string_view text);
    // The same made in a reader's arena: the text's characters in its block.
    static Value sharedText(std::string_view text, ValueArena& arena);
    static Value integer(std::int64_t i) { return Value(i, IntegerTag {}); }
    static Value date(double secondsSince1970);
    static Value bytes(std::vector<std::uint8_t> data);
    static Value xml(std::string text, bool document = false);
    static Value array(std::vector<Value> items = {});
    // An array of `count` null items made in a reader's arena, its items in the array's own block
    // (a small one's) until a change of length moves them to a list of their own.
    static Value array(std::size_t count, ValueArena& arena);
    static Value dictionary(std::initializer_list<std::pair<std::string, Value>> entries = {});
    static Value object(std::string className, Dictionary members, std::shared_ptr<Record> record = nullptr);
    // The same with a class name shared by many objects (a reader's, made once per class).
    static Value object(
        std::shared_ptr<const std::string> className, Dictionary members, std::shared_ptr<Record> record = nullptr);
    static Value vector(VectorType type, std::vector<Value> items, bool fixed = false, std::string objectType = {});
    static Value map(std::vector<std::pair<Value, Value>> entries, bool weakKeys = false);

    ValueKind kind() const
    {
        const std::uintptr_t w = word();
        return w < kTagLimit ? static_cast<ValueKind>(w) : ValueKind::String;
    }
    bool isNull() const { return is(ValueKind::Null); }
    bool isUndefined() const { return is(ValueKind::Undefined); }
    bool isNullish() const { return isNull() || isUndefined(); }
    bool isBool() const { return is(ValueKind::Bool); }
    bool isInteger() const { return is(ValueKind::Integer); }
    bool isDouble() const { return is(ValueKind::Double); }
    bool isNumber() const { return isInteger() || isDouble(); }
    bool isString() const { return kind() == ValueKind::String; }
    bool isDate() const { return is(ValueKind::Date); }
    bool isBytes() const { return is(ValueKind::Bytes); }
    bool isXml() const { return is(ValueKind::Xml); }
    bool isArray() const { return is(ValueKind::Array); }
    bool isDictionary() const { return is(ValueKind::Dictionary); }
    bool isObject() const { return is(ValueKind::Object); }
    bool isVector() const { return is(ValueKind::Vector); }
    bool isMap() const { return is(ValueKind::Map); }
    // Something read by key: a dictionary or an object's members.
    bool isKeyed() const { return isDictionary() || isObject(); }

    // Typed reads. A value of another kind reads as the empty/zero value, never a failure;
    // the game's own lenient conversions (text to number and so on) live in StringUtils.
    bool asBool() const;
    std::int64_t asInt() const; // integer, or a double truncated toward zero, or a bool
    double asDouble() const; // double, integer or bool
    const std::string& asString() const; // string or XML text
    double asDate() const; // seconds since 1970
    const std::vector<std::uint8_t>& asBytes() const;
    const XmlData& asXml() const;

    // Arrays (and a vector's items).
    const std::vector<Value>& items() const;
    std::vector<Value>& mutableItems();
    // The items of an array or vector to set in place; their number stays as it is.
    std::span<Value> itemSlots();
    std::size_t size() const; // items of an array or vector, entries of a dictionary, object or map
    const Value& at(std::size_t index) const; // null when out of range
    void append(Value v);
    // The associative part of a mixed array (keys beside the dense part); empty for most arrays.
    const Dictionary& assoc() const;
    Dictionary& mutableAssoc();

    // Dictionaries and objects (members).
    const Dictionary& entries() const;
    Dictionary& mutableEntries();
    const Value* find(std::string_view key) const; // nullptr when absent (absent is not null)
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    const Value& operator[](std::string_view key) const; // null when absent
    void set(std::string key, Value v);
    bool remove(std::string_view key);

    // Typed objects.
    const std::string& className() const;
    const std::shared_ptr<Record>& record() const;
    void setRecord(std::shared_ptr<Record> record);
    const ObjectData* objectData() const;
    ObjectData* mutableObjectData();
    template <class R> std::shared_ptr<R> recordAs() const { return std::dynamic_pointer_cast<R>(record()); }

    const VectorData* vectorData() const;
    const MapData* mapData() const;

    // The container this handle points at, for reference tables; nullptr for plain values.
    const void* identity() const;

    // A handle to the shared data of this value (a container, a date, bytes, XML) that does not
    // keep it alive, and a value holding that data again made from it: for a reader's table of
    // what it has read, which hands out shares only while the tree it builds still holds the
    // data, and which then costs no count to keep and nothing to let go.
    struct Borrowed {
        const void* data = nullptr; // nullptr for a value without shared data
        ValueKind kind = ValueKind::Null;
    };
    Borrowed borrow() const;
    // `borrowed` must come from a value whose data something still holds.
    static Value fromBorrowed(const Borrowed& borrowed);

    Value deepCopy() const;
    // Structural equality; an integer and a double of the same value are different values.
    bool operator==(const Value& other) const;
    // A compact JSON-like text for logs and test failures.
    std::string describe() const;

private:
    struct IntegerTag { };
    Value(std::int64_t i, IntegerTag) { setScalar(ValueKind::Integer).i = i; }
    // Takes over the one count of data made by makeShared.
    Value(ValueKind kind, void* shared) { setScalar(kind).shared = shared; }

    // Every kind but a text held in place is a tag in the value's first word; a text held in
    // place is a std::string there, whose first word is the address of its characters and so
    // never as small as a tag.
    static constexpr std::uintptr_t kTagLimit = 4096;
    std::uintptr_t word() const
    {
        std::uintptr_t w;
        std::memcpy(&w, static_cast<const void*>(this), sizeof w);
        return w;
    }
    bool is(ValueKind kind) const { return word() == static_cast<std::uintptr_t>(kind); }
    // A text held in place or shared data: something to let go of.
    bool ownsSomething() const { return word() >= static_cast<std::uintptr_t>(ValueKind::String); }
    bool inlineText() const { return word() >= kTagLimit; }
    // A text in place whose characters sit in the string's own buffer (the library's short texts):
    // its bytes are the whole text, so it is copied and let go of without the library's calls.
    static constexpr std::size_t kLocalChars = 2 * sizeof(void*);
    bool shortText() const
    {
        return word() == reinterpret_cast<std::uintptr_t>(reinterpret_cast<const char*>(this) + kLocalChars);
    }
    // Writes a text of at most kInlineText characters into this value, which holds nothing of its
    // own, as the library lays a short string out.
    void placeShortText(const char* chars, std::size_t size)
    {
        char* self = reinterpret_cast<char*>(static_cast<void*>(&m_text));
        char* local = self + kLocalChars;
        std::memcpy(self, &local, sizeof local);
        std::memcpy(self + sizeof local, &size, sizeof size);
        // Two overlapping word copies rather than a call for a few bytes.
        if (size >= 8) {
            std::memcpy(local, chars, 8);
            std::memcpy(local + size - 8, chars + size - 8, 8);
        } else if (size >= 4) {
            std::memcpy(local, chars, 4);
            std::memcpy(local + size - 4, chars + size - 4, 4);
        } else if (size > 0) {
            local[0] = chars[0];
            local[size / 2] = chars[size / 2];
            local[size - 1] = chars[size - 1];
        }
        local[size] = '\0';
    }
    // Copies the short text `other` holds into this value, which holds nothing of its own.
    void copyShortText(const Value& other)
    {
        std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(Value));
        char* local = reinterpret_cast<char*>(static_cast<void*>(this)) + kLocalChars;
        std::memcpy(static_cast<void*>(this), &local, sizeof local);
    }
    // Makes this value, which holds nothing of its own, the tagged state of `kind`.
    struct Tagged;
    Tagged& setScalar(ValueKind kind)
    {
        m_tagged.tag = static_cast<std::uintptr_t>(kind);
        return m_tagged;
    }
    bool holdsRef() const
    {
        const std::uintptr_t w = word();
        return w >= static_cast<std::uintptr_t>(ValueKind::String) && w < kTagLimit;
    }
    void addRef() const noexcept;
    void dropRef() noexcept;
    // A list from this many values is let go of through releaseAhead.
    static constexpr std::size_t kReleaseAheadFrom = 4096;
    static void releaseAhead(std::vector<Value>& values) noexcept;
    void setText(std::string&& text, bool share);
    void assignArenaText(std::string_view text, ValueArena& arena);
    // The tag and the eight bytes of whichever scalar is held (all of them trivially copyable),
    // a word at a time as they were written, so that reading them back soon after waits on no
    // store.
    void copyScalar(const Value& other)
    {
        m_tagged.tag = other.m_tagged.tag;
        std::memcpy(static_cast<void*>(&m_tagged.i), static_cast<const void*>(&other.m_tagged.i), sizeof m_tagged.i);
    }
    // Takes the kind and the data of `other` into this value, which holds nothing of its own.
    void copyIn(const Value& other)
    {
        if (!other.ownsSomething())
            copyScalar(other);
        else if (other.shortText())
            copyShortText(other);
        else
            copyOwned(other);
    }
    void moveIn(Value& other) noexcept
    {
        if (!other.ownsSomething()) {
            copyScalar(other);
        } else if (other.shortText()) {
            copyShortText(other);
            new (&other.m_tagged) Tagged {};
        } else if (other.holdsRef()) {
            // The count goes with the data.
            copyScalar(other);
            other.m_tagged = Tagged {};
        } else {
            moveOwned(other);
        }
    }
    // Construct the text or the shared data of `other` (of the same kind) into this value.
    void copyOwned(const Value& other);
    Value& assignOver(const Value& other);
    void moveOwned(Value& other) noexcept;
    void moveAssign(Value& other) noexcept;
    void release() noexcept;

    // A kind's tag beside its scalar, or the shared data of a container, a date or a shared long
    // text, which carries the count of the values that hold it just before it (one block: see
    // makeShared in Value.cpp).
    struct Tagged {
        std::uintptr_t tag = static_cast<std::uintptr_t>(ValueKind::Null);
        union {
            std::int64_t i = 0;
            bool b;
            double d;
            void* shared;
        };
    };
    // word() tells which one is held: a text in place, or a tagged value.
    union {
        Tagged m_tagged {};
        std::string m_text;
    };
};

static_assert(sizeof(Value) == sizeof(std::string), "a value is as large as the text it holds in place");

// A dictionary that keeps insertion order. Its keys and its values are held apart: the keys in a
// `Names` list that dictionaries of one shape share (a decoder gives the member names of a class
// to every object of that class, so an object costs its values and nothing per key), the values
// in order beside them. A shared list never changes: a dictionary that adds or removes a key
// takes a list of its own first. Small dictionaries are searched in order, which costs less than
// hashing; from kIndexFrom keys on, the list carries a hash index.
class Dictionary {
public:
    using Entry = std::pair<std::string, Value>;

    class Names {
    public:
        Names() = default;
        explicit Names(std::vector<std::string> keys);
        Names(const Names& other);
        Names& operator=(const Names&) = delete;

        std::size_t size() const { return m_keys.size(); }
        const std::string& operator[](std::size_t i) const { return m_keys[i]; }
        const std::vector<std::string>& keys() const { return m_keys; }
        std::size_t position(std::string_view key) const; // size() when absent

    private:
        friend class Dictionary;
        struct Hash {
            using is_transparent = void;
            std::size_t operator()(std::string_view s) const { return std::hash<std::string_view> {}(s); }
        };
        using Index = std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>>;
        void append(std::string key);
        void erase(std::size_t at);
        void buildIndex();

        std::vector<std::string> m_keys;
        // Every key, from kIndexFrom keys on; absent below.
        std::unique_ptr<Index> m_index;
    };

    // One entry as iteration hands it out: its key and its value, both in place.
    struct EntryRef {
        const std::string& first;
        const Value& second;
    };
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = EntryRef;
        using difference_type = std::ptrdiff_t;
        using reference = EntryRef;
        struct pointer {
            EntryRef ref;
            const EntryRef* operator->() const { return &ref; }
        };

        const_iterator() = default;
        EntryRef operator*() const { return { (*m_names)[m_at], (*m_values)[m_at] }; }
        pointer operator->() const { return { **this }; }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_at;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_at == other.m_at; }

    private:
        friend class Dictionary;
        const_iterator(const Names* names, const std::vector<Value>* values, std::size_t at)
            : m_names(names)
            , m_values(values)
            , m_at(at)
        {
        }
        const Names* m_names = nullptr;
        const std::vector<Value>* m_values = nullptr;
        std::size_t m_at = 0;
    };

    Dictionary() = default;
    Dictionary(std::initializer_list<Entry> entries);
    // Every key of `names`, each with a null value to be filled through valueAt().
    explicit Dictionary(std::shared_ptr<const Names> names);
    Dictionary(const Dictionary& other) = default;
    Dictionary& operator=(const Dictionary& other) = default;
    Dictionary(Dictionary&&) noexcept = default;
    Dictionary& operator=(Dictionary&&) noexcept = default;
    ~Dictionary() = default;

    std::size_t size() const { return m_values.size(); }
    bool empty() const { return m_values.empty(); }
    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    // Replaces the value in place when the key exists, appends otherwise.
    void set(std::string key, Value v);
    // Appends without looking for the key and returns the new value: only for a caller that
    // knows the key is absent. The reference lasts until the dictionary next changes.
    Value& appendAbsent(std::string_view key, Value v = Value());
    bool remove(std::string_view key);
    void clear();
    // Room for n entries, so a reader that knows the member count fills without regrowing.
    void reserve(std::size_t n);
    std::vector<std::string> keys() const;

    // Entries by position, in insertion order.
    const std::string& keyAt(std::size_t i) const { return (*m_names)[i]; }
    const Value& valueAt(std::size_t i) const { return m_values[i]; }
    Value& valueAt(std::size_t i) { return m_values[i]; }
    // The key list, which dictionaries of one shape share (nullptr while empty). Two dictionaries
    // with the same list have the same keys in the same order.
    const Names* names() const { return m_names.get(); }
    const std::shared_ptr<const Names>& sharedNames() const { return m_names; }

    const_iterator begin() const { return { m_names.get(), &m_values, 0 }; }
    const_iterator end() const { return { m_names.get(), &m_values, m_values.size() }; }

    bool operator==(const Dictionary& other) const; // same keys in the same order, equal values

    static constexpr std::size_t kIndexFrom = 32;

private:
    std::size_t position(std::string_view key) const { return m_names ? m_names->position(key) : 0; }
    // The key list, made this dictionary's own before a change.
    Names& ownNames();

    std::shared_ptr<const Names> m_names;
    std::vector<Value> m_values;
};

struct ArrayData {
    std::vector<Value> items;
    // The associative part, made when a key is first set: most arrays have none, and a reply's
    // thousands of small arrays are smaller and cheaper to make and let go of without it.
    std::unique_ptr<Dictionary> assoc;
};

struct ObjectData {
    // Shared by the objects a reader made of one class.
    std::shared_ptr<const std::string> classNameText;
    const std::string& className() const;
    Dictionary members;
    std::shared_ptr<Record> record;
    // How the remoting format carried it: the first sealedCount members are the sealed traits,
    // the rest dynamic. Writers that do not care leave the defaults (all members sealed).
    std::size_t sealedCount = SIZE_MAX;
    bool dynamic = false;
};

struct VectorData {
    VectorType type = VectorType::Object;
    bool fixed = false;
    std::string objectType;
    std::vector<Value> items;
};

struct MapData {
    bool weakKeys = false;
    std::vector<std::pair<Value, Value>> entries;
};

} // namespace tessaly
