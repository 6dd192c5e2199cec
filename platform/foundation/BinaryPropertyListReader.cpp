/*
 * Decodes a binary property list into a tree of Value objects. The trailer at the end of the bytes
 * gives the integer widths, the object count, the top object and the place of the offset table;
 * readRoot checks these first, because the later reads rely on them. readObject then finds an
 * object through the table, decodes it by the type in its marker byte and calls itself for the
 * members of a container. A budget, a depth limit and a flag per open container bound what shared
 * or circular references can cost.
 */
#include "BinaryPropertyListReader.h"

#include "StringUtils.h"

#include <bit>
#include <cstring>

namespace tessaly {

namespace {

constexpr std::string_view kSignature = "bplist00";
constexpr std::uint64_t kTrailerSize = 32;
// Property-list dates count from 2001-01-01; Value dates from 1970-01-01.
constexpr double kBinaryReferenceDateOffset = 978307200.0;

// Offsets and references take as many bytes as the file needs, any width from 1 to 8: a writer
// gives a file of 64 KB to 16 MB offsets of three bytes.
bool validWidth(std::uint8_t width)
{
    return width >= 1 && width <= 8;
}

} // namespace

// The reader keeps a view, so the bytes must outlive it. A file of 1,000 bytes gets a budget of
// 1,048,576 + 64,000 = 1,112,576.
BinaryPropertyListReader::BinaryPropertyListReader(std::string_view bytes, int maximumDepth)
    : m_bytes(bytes)
    , m_maximumDepth(maximumDepth)
{
    // Shared references may repeat objects in the output, but not without bound: the output may
    // hold at most this many values and bytes, far more than any honest file of this size needs.
    m_budget = 1024 * 1024 + 64 * static_cast<std::uint64_t>(bytes.size());
}

Result<Value> BinaryPropertyListReader::read(std::string_view bytes, int maximumDepth)
{
    BinaryPropertyListReader reader(bytes, maximumDepth);
    return reader.readRoot();
}

bool BinaryPropertyListReader::spend(std::uint64_t amount)
{
    // Compared before subtracting, since the unsigned budget would wrap round to a huge value.
    if (amount > m_budget)
        return false;
    m_budget -= amount;
    return true;
}

// Big-endian: the bytes 01 02 give 0x0102, or 258. Nothing is checked here, so the caller must
// know that the whole width lies inside the bytes. The cast to an unsigned byte keeps values from
// 0x80 up from being sign-extended.
std::uint64_t BinaryPropertyListReader::readUnsigned(std::uint64_t position, std::size_t width) const
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value = (value << 8) | static_cast<std::uint8_t>(m_bytes[position + i]);
    return value;
}

Result<Value> BinaryPropertyListReader::readRoot()
{
    using R = Result<Value>;
    const std::uint64_t size = m_bytes.size();
    if (size < kSignature.size() + kTrailerSize || !m_bytes.starts_with(kSignature))
        return R::failure("binary property list too short");
    const std::uint64_t trailer = size - kTrailerSize;
    // The first six trailer bytes are not read. Two width bytes come next, then three numbers of
    // eight bytes each.
    m_offsetSize = static_cast<std::uint8_t>(m_bytes[trailer + 6]);
    m_referenceSize = static_cast<std::uint8_t>(m_bytes[trailer + 7]);
    m_objectCount = readUnsigned(trailer + 8, 8);
    m_topObject = readUnsigned(trailer + 16, 8);
    m_offsetTable = readUnsigned(trailer + 24, 8);
    if (!validWidth(m_offsetSize) || !validWidth(m_referenceSize))
        return R::failure("binary property list has bad offset or reference sizes");
    if (m_objectCount == 0 || m_topObject >= m_objectCount)
        return R::failure("binary property list has no top object");
    if (m_offsetTable < kSignature.size() || m_offsetTable > trailer)
        return R::failure("binary property list offset table out of range");
    // Dividing avoids the overflow that count times width could cause. A table of 16 bytes with
    // 3-byte offsets has room for 5 objects. A table that starts right at the trailer has room for
    // none and fails here.
    if (m_objectCount > (trailer - m_offsetTable) / m_offsetSize)
        return R::failure("binary property list offset table truncated");
    // One-byte references can name 256 objects. Width 8 is left out because a shift by 64 bits is
    // undefined.
    if (m_referenceSize < 8 && m_objectCount > (std::uint64_t(1) << (8 * m_referenceSize)))
        return R::failure("binary property list has more objects than references can name");
    // Sized after the count was checked against the table, so a false count cannot ask for more
    // flags than the file has bytes.
    m_open.assign(static_cast<std::size_t>(m_objectCount), false);
    return readObject(m_topObject, 0);
}

Result<std::uint64_t> BinaryPropertyListReader::objectOffset(std::uint64_t index) const
{
    using R = Result<std::uint64_t>;
    if (index >= m_objectCount)
        return R::failure("binary property list reference out of range");
    std::uint64_t offset = readUnsigned(m_offsetTable + index * m_offsetSize, m_offsetSize);
    // An object must start after the signature and before the table, so its marker byte can be
    // read and the room left up to the table cannot go negative.
    if (offset < kSignature.size() || offset >= m_offsetTable)
        return R::failure("binary property list object offset out of range");
    return offset;
}

// Gives the length of a string, data or container and moves position past any extra count bytes.
// After marker 0x5F, the bytes 10 14 mean a one-byte integer, so the count is 20 and position
// advances by two.
Result<std::uint64_t> BinaryPropertyListReader::readCount(std::uint64_t& position, std::uint8_t info)
{
    using R = Result<std::uint64_t>;
    if (info != 0x0F)
        return std::uint64_t(info);
    // A longer count follows as an integer object.
    if (position >= m_offsetTable)
        return R::failure("binary property list count truncated");
    auto marker = static_cast<std::uint8_t>(m_bytes[position]);
    if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3)
        return R::failure("binary property list count is not an integer");
    std::size_t width = std::size_t(1) << (marker & 0x0F);
    ++position;
    if (width > m_offsetTable - position)
        return R::failure("binary property list count truncated");
    std::uint64_t count = readUnsigned(position, width);
    position += width;
    return count;
}

// Turns big-endian UTF-16 into UTF-8. The length is in 16-bit units, not characters, and the
// caller has checked that twice that many bytes are there.
Result<std::string> BinaryPropertyListReader::readUtf16(std::uint64_t position, std::uint64_t units)
{
    using R = Result<std::string>;
    std::string out;
    for (std::uint64_t i = 0; i < units; ++i) {
        std::uint32_t unit = static_cast<std::uint32_t>(readUnsigned(position + 2 * i, 2));
        std::uint32_t codePoint = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 >= units)
                return R::failure("binary property list string has an unpaired surrogate");
            std::uint32_t low = static_cast<std::uint32_t>(readUnsigned(position + 2 * (i + 1), 2));
            if (low < 0xDC00 || low > 0xDFFF)
                return R::failure("binary property list string has an unpaired surrogate");
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600,
            // written below as F0 9F 98 80.
            codePoint = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            // The low half has been used, so the loop must not meet it again as an unpaired one.
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return R::failure("binary property list string has an unpaired surrogate");
        }
        if (codePoint < 0x80) {
            out += static_cast<char>(codePoint);
        } else if (codePoint < 0x800) {
            out += static_cast<char>(0xC0 | (codePoint >> 6));
            out += static_cast<char>(0x80 | (codePoint & 0x3F));
        } else if (codePoint < 0x10000) {
            out += static_cast<char>(0xE0 | (codePoint >> 12));
            out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (codePoint & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (codePoint >> 18));
            out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (codePoint & 0x3F));
        }
    }
    return out;
}

Result<Value> BinaryPropertyListReader::readObject(std::uint64_t index, int depth)
{
    using R = Result<Value>;
    // The top object has depth 0, so a maximum of 2 still allows a grandchild.
    if (depth > m_maximumDepth)
        return R::failure("property list nested too deeply");
    // Charged on each visit, not once per object: an object referenced twice is decoded twice.
    if (!spend(1))
        return R::failure("binary property list expands too much");
    auto offset = objectOffset(index);
    if (!offset)
        return R::failure(offset.error());
    std::uint64_t position = *offset;
    const auto marker = static_cast<std::uint8_t>(m_bytes[position]);
    ++position;
    const std::uint8_t type = marker >> 4;
    const std::uint8_t info = marker & 0x0F;
    const std::uint64_t available = m_offsetTable - position;

    switch (type) {
    case 0x0:
        if (marker == 0x08 || marker == 0x09)
            return Value(marker == 0x09);
        return R::failure("binary property list holds a null or fill object");
    case 0x1: {
        if (info > 4)
            return R::failure("binary property list integer has a bad width");
        std::size_t width = std::size_t(1) << info;
        if (width > available)
            return R::failure("binary property list integer truncated");
        // 16-byte integers carry unsigned values beyond the signed range: keep the low 64 bits.
        std::uint64_t bits = width == 16 ? readUnsigned(position + 8, 8) : readUnsigned(position, width);
        // Shorter widths are zero-extended, so a one-byte FF is 255, while eight bytes of FF
        // become -1.
        return Value::integer(static_cast<std::int64_t>(bits));
    }
    case 0x2: {
        if (info == 2 && available >= 4)
            return Value(
                static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(readUnsigned(position, 4)))));
        if (info == 3 && available >= 8)
            return Value(std::bit_cast<double>(readUnsigned(position, 8)));
        return R::failure("binary property list real malformed");
    }
    case 0x3: {
        if (marker != 0x33 || available < 8)
            return R::failure("binary property list date malformed");
        return Value::date(std::bit_cast<double>(readUnsigned(position, 8)) + kBinaryReferenceDateOffset);
    }
    case 0x4:
    case 0x5:
    case 0x6: {
        auto count = readCount(position, info);
        if (!count)
            return R::failure(count.error());
        // Measured again because readCount may have moved position since available was computed.
        const std::uint64_t room = m_offsetTable - position;
        // UTF-16 counts units of two bytes. With a room of 10, a count of 5 gives 10 and passes; a
        // count of 6 gives 11, which the next check refuses, and a huge count is never doubled
        // into an overflow.
        const std::uint64_t length = type == 0x6 ? (*count > room / 2 ? room + 1 : *count * 2) : *count;
        if (length > room)
            return R::failure("binary property list string or data truncated");
        // Paid before the copy is made, so repeated references to one long string soon use up the
        // budget.
        if (!spend(length))
            return R::failure("binary property list expands too much");
        if (type == 0x4) {
            const auto* start = reinterpret_cast<const std::uint8_t*>(m_bytes.data() + position);
            return Value::bytes(std::vector<std::uint8_t>(start, start + length));
        }
        if (type == 0x5) {
            std::string_view text = m_bytes.substr(position, length);
            if (!isValidUtf8(text))
                return R::failure("binary property list string is not valid text");
            return Value(std::string(text));
        }
        auto text = readUtf16(position, *count);
        if (!text)
            return R::failure(text.error());
        return Value(std::move(text).value());
    }
    case 0x8: {
        // The width here is the low half of the marker plus one, not a power of two: 0x82 is
        // followed by three bytes. The result is a plain integer.
        std::size_t width = std::size_t(info) + 1;
        if (width > 8 || width > available)
            return R::failure("binary property list UID malformed");
        return Value::integer(static_cast<std::int64_t>(readUnsigned(position, width)));
    }
    case 0xA:
    case 0xC:
    case 0xD: {
        auto count = readCount(position, info);
        if (!count)
            return R::failure(count.error());
        const std::uint64_t room = m_offsetTable - position;
        const std::uint64_t references = type == 0xD ? 2 : 1;
        // A dictionary needs two references per entry. With a room of 10 and 2-byte references, 10
        // / 2 / 2 allows 2 entries. Dividing keeps a huge count from overflowing.
        if (*count > room / m_referenceSize / references)
            return R::failure("binary property list container truncated");
        // The flag is set just while the members are being read. A container that meets itself
        // further down is a cycle, but two siblings may refer to the same one.
        if (m_open[index])
            return R::failure("binary property list contains a cycle");
        m_open[index] = true;
        auto reference = [&](std::uint64_t i) { return readUnsigned(position + i * m_referenceSize, m_referenceSize); };
        // From here errors are stored and the loop is left, so that each path reaches the line
        // that clears the flag.
        R result = Value();
        if (type == 0xD) {
            Dictionary dict;
            for (std::uint64_t i = 0; i < *count; ++i) {
                auto key = readObject(reference(i), depth + 1);
                if (!key) {
                    result = key;
                    break;
                }
                if (!key->isString()) {
                    result = R::failure("binary property list dictionary key is not a string");
                    break;
                }
                // All key references come first, then all value references: with 3 entries, key 1
                // belongs to reference 4.
                auto item = readObject(reference(*count + i), depth + 1);
                if (!item) {
                    result = item;
                    break;
                }
                dict.set(key->asString(), std::move(item).value());
            }
            if (result.ok())
                result = Value(std::move(dict));
        } else {
            // Types 0xA and 0xC both become arrays, in file order. The reserve is bounded because
            // the count was checked against the room left.
            std::vector<Value> items;
            items.reserve(static_cast<std::size_t>(*count));
            for (std::uint64_t i = 0; i < *count; ++i) {
                auto item = readObject(reference(i), depth + 1);
                if (!item) {
                    result = item;
                    break;
                }
                items.push_back(std::move(item).value());
            }
            if (result.ok())
                result = Value::array(std::move(items));
        }
        m_open[index] = false;
        return result;
    }
    default: return R::failure("binary property list holds an object of unknown type");
    }
}

} // namespace tessaly
