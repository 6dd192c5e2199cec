/*
 * Feeds hand-assembled binary property lists to the reader. One helper turns raw object encodings
 * into a complete file with offset table and trailer, and another writes such an encoding from
 * numbers. With them the tests cover valid encodings, structures that must be refused, a key
 * holding a NUL, and shared references that would grow without bound when expanded. The top object
 * is object 0 unless a test says otherwise, and references are positions in the list passed to the
 * helper.
 */
#include "foundation/PropertyList.h"

#include <gtest/gtest.h>

using namespace tessaly;

namespace {

// Assembles a binary property list from raw object encodings (references are one byte).
std::string assemble(
    const std::vector<std::string>& objects, std::uint64_t top = 0, std::uint64_t objectCount = UINT64_MAX)
{
    // The header takes eight bytes, so the first object always lies at offset 8.
    std::string out = "bplist00";
    std::vector<std::uint16_t> offsets;
    for (const auto& object : objects) {
        // Records where the object starts, so this has to come before the append. Offsets are kept
        // in two bytes, which limits the assembled objects to 64 KiB.
        offsets.push_back(static_cast<std::uint16_t>(out.size()));
        out += object;
    }
    std::uint64_t table = out.size();
    for (auto offset : offsets) {
        out += static_cast<char>(offset >> 8);
        out += static_cast<char>(offset & 0xFF);
    }
    auto be64 = [&](std::uint64_t v) {
        for (int shift = 56; shift >= 0; shift -= 8)
            out += static_cast<char>((v >> shift) & 0xFF);
    };
    // The trailer is 32 bytes: six of padding, the two sizes, then object count, top object and
    // table offset as big-endian 64-bit numbers. The reader finds everything from here, so the
    // order and widths must stay as they are.
    out += std::string(6, '\0');
    out += '\x02'; // offset size
    out += '\x01'; // reference size
    // UINT64_MAX stands for the real number of objects; any other value lets a test write a false
    // count.
    be64(objectCount == UINT64_MAX ? objects.size() : objectCount);
    be64(top);
    be64(table);
    return out;
}

// Takes int so that values above 0x7F, character literals and computed references can share one
// list without narrowing errors.
std::string bytes(std::initializer_list<int> list)
{
    std::string out;
    for (int b : list)
        out += static_cast<char>(b);
    return out;
}

TEST(BinaryPropertyListReaderTest, ReadsEveryEncoding)
{
    // The high half of a marker is the type and the low half a count or size. 0x64 is UTF-16 with
    // four units for three characters, as the emoji needs a surrogate pair. 0x14 is an integer of
    // 2^4 = 16 bytes. In 0x4F the F says that the count follows as an integer object, here 10 03
    // for three bytes. Object 8, true, is reached only through the set.
    auto plist = assemble({
        bytes({ 0xA7, 1, 2, 3, 4, 5, 6, 7 }), // array of the seven objects below
        bytes({ 0x64, 0x4E, 0x2D, 0x65, 0x87, 0xD8, 0x3D, 0xDE, 0x00 }), // UTF-16 "中文😀"
        bytes({ 0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }), // 16-byte integer
        bytes({ 0x22, 0x3F, 0xC0, 0x00, 0x00 }), // float 1.5
        bytes({ 0x80, 0x07 }), // UID 7
        bytes({ 0xC1, 8 }), // a set, read as an array
        bytes({ 0x4F, 0x10, 0x03, 1, 2, 3 }), // data with a long-form count
        bytes({ 0x12, 0x00, 0x01, 0x00, 0x00 }), // 4-byte integer 65536
        bytes({ 0x09 }), // true
    });
    auto value = PropertyList::fromBytes(std::string_view(plist));
    ASSERT_TRUE(value) << value.error();
    EXPECT_EQ(value->at(0).asString(), "中文😀");
    // The upper eight bytes are zero and the lower eight all ones; the lower half is read as a
    // signed 64-bit number, which gives -1.
    EXPECT_EQ(value->at(1).asInt(), -1);
    EXPECT_EQ(value->at(2).asDouble(), 1.5);
    EXPECT_EQ(value->at(3).asInt(), 7);
    EXPECT_EQ(value->at(4), Value::array({ Value(true) }));
    EXPECT_EQ(value->at(5).asBytes(), (std::vector<std::uint8_t> { 1, 2, 3 }));
    EXPECT_EQ(value->at(6).asInt(), 65536);
}

TEST(BinaryPropertyListReaderTest, MalformedStructuresAreRefused)
{
    // Each entry breaks one rule. In a dictionary the key references come before the values, so D1
    // 2 0 has object 2 as key and leads back to object 0, closing the cycle. The truncated integer
    // announces eight bytes and has two; table and trailer follow it, so the file itself is long
    // enough, and the reader must still not take those bytes as part of the number.
    const std::pair<const char*, std::string> cases[] = {
        { "cycle", assemble({ bytes({ 0xA1, 0 }) }) },
        { "indirect cycle", assemble({ bytes({ 0xA1, 1 }), bytes({ 0xD1, 2, 0 }), bytes({ 0x51, 'k' }) }) },
        { "integer key", assemble({ bytes({ 0xD1, 1, 2 }), bytes({ 0x10, 5 }), bytes({ 0x09 }) }) },
        { "reference out of range", assemble({ bytes({ 0xA1, 9 }) }) },
        { "top object out of range", assemble({ bytes({ 0x09 }) }, 3) },
        { "object count beyond the table", assemble({ bytes({ 0x09 }) }, 0, 1000000) },
        { "string longer than the file", assemble({ bytes({ 0x5F, 0x13, 0x7F, 0xFF, 0xFF, 0xFF, 'a' }) }) },
        { "UTF-16 longer than the file", assemble({ bytes({ 0x6F, 0x10, 0x80, 0, 'a' }) }) },
        { "unpaired surrogate", assemble({ bytes({ 0x61, 0xD8, 0x3D }) }) },
        { "invalid ASCII text", assemble({ bytes({ 0x52, 0xC3, 0x28 }) }) },
        { "container longer than the file", assemble({ bytes({ 0xAF, 0x10, 0xFF, 0 }) }) },
        { "integer truncated", assemble({ bytes({ 0x13, 0, 0 }) }) },
        { "null object", assemble({ bytes({ 0x00 }) }) },
        { "unknown marker", assemble({ bytes({ 0x70 }) }) },
        { "count that is not an integer", assemble({ bytes({ 0x5F, 0x22, 0, 0, 0, 0 }) }) },
    };
    for (const auto& [label, plist] : cases) {
        auto value = PropertyList::fromBytes(std::string_view(plist));
        // The streamed text is evaluated only when the check fails, that is when there is a value
        // to describe.
        EXPECT_FALSE(value) << label << " gave " << value->describe();
    }
}

// The data contains zero bytes, so the string is built with an explicit length of 142; without it
// the text would end at the first zero.
TEST(BinaryPropertyListReaderTest, KeyWithANulIsReadNotAborted)
{
    // Found by fuzzing: a UTF-16 key holding a NUL made libplist's own reader abort.
    const std::string plist
        = std::string("\x62\x70\x6c\x69\x73\x74\x30\x30\xd7\x01\x03\x05\x07\x09\x0b\x0d\x02\x0e\x0a\x08"
                      "\x06\x0c\x04\x51\x73\x66\x00\x74\x00\x65\x00\x78\x00\x74\x00\x20\x4e\x2d\x69\x51"
                      "\x13\xff\xff\xff\xff\xef\xff\xff\xff\x51\x72\x22\x3f\x00\x00\x00\x51\x62\x09\x51"
                      "\x44\x33\x41\x74\xb0\x18\x00\x00\x00\x00\x51\x78\x43\x01\x02\x03\x51\x59\xa2\x0f"
                      "\x10\x10\x01\xd1\x11\x12\x51\x6b\x51\x76\x08\x17\x19\x26\x28\x31\x33\x38\x3a\x3b"
                      "\x3d\x46\x48\x4c\x4e\x51\x53\x56\x58\x00\x00\x00\x00\xed\x00\x00\x01\x01\x00\x00"
                      "\x00\x00\x00\x00\x00\x13\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                      "\x00\x5a",
            142);
    auto value = PropertyList::fromBytes(std::string_view(plist));
    ASSERT_TRUE(value) << value.error();
    bool sawNulKey = false;
    // Searches the whole key including bytes after a NUL, which a C string function would not
    // reach.
    for (const auto& [key, item] : value->entries())
        sawNulKey = sawNulKey || key.find('\0') != std::string::npos;
    EXPECT_TRUE(sawNulKey);
    // Such a key cannot be written back, and says so.
    EXPECT_FALSE(PropertyList::toBinary(*value));
}

TEST(BinaryPropertyListReaderTest, SharedReferencesCannotMultiplyTheOutput)
{
    // Each array holds its successor twice: 2^60 leaves from a file of a few hundred bytes.
    std::vector<std::string> objects;
    // Array i refers twice to object i + 1, and the last array to the string at index 60. Each
    // level doubles the output, while the file grows by only three bytes and one table entry. A
    // cycle check does not help here, since no object contains itself.
    for (int i = 0; i < 60; ++i)
        objects.push_back(bytes({ 0xA2, i + 1, i + 1 }));
    objects.push_back(bytes({ 0x5A, 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a' }));
    // The assembled string is a temporary that lives until the end of this statement, so the view
    // of it is good for the call only.
    auto value = PropertyList::fromBytes(std::string_view(assemble(objects)));
    ASSERT_FALSE(value);
    // Looks for the word so that a refusal for some other reason does not pass the test.
    EXPECT_NE(value.error().find("expands"), std::string::npos) << value.error();

    // Modest sharing, as writers that unique equal strings produce, is fine.
    auto shared = assemble({ bytes({ 0xA3, 1, 1, 1 }), bytes({ 0x51, 'x' }) });
    auto ok = PropertyList::fromBytes(std::string_view(shared));
    ASSERT_TRUE(ok) << ok.error();
    EXPECT_EQ(*ok, Value::array({ Value("x"), Value("x"), Value("x") }));
}

} // namespace
