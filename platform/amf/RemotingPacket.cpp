/*
 * Converts remoting packets between bytes and structs. read() walks one AmfInput in wire order and
 * write() mirrors it through one AmfOutput. Each value gets a new decoder or encoder over that
 * shared stream, which keeps reference tables apart while position and first error carry on. A
 * failure ends the work, and the stream's message becomes the result.
 */
#include "amf/RemotingPacket.h"

#include "amf/Amf0Decoder.h"
#include "amf/Amf0Encoder.h"
#include "amf/Amf3Encoder.h"
#include "amf/AmfInput.h"
#include "amf/AmfMarkers.h"
#include "amf/AmfOutput.h"

namespace tessaly {

namespace {

// Also the bound writeValue() stays below, so a written length is never taken for "unknown".
constexpr std::uint32_t kUnknownLength = 0xffffffffu;

bool readName(AmfInput& in, std::string& out)
{
    std::uint16_t length;
    std::string_view text;
    // The text is charged before it is copied out of the input.
    if (!in.readU16(length) || !in.readBytes(length, text) || !in.charge(text.size()))
        return false;
    out.assign(text);
    return true;
}

// One header or body value, with fresh reference tables.
bool readValue(AmfInput& in, Value& out)
{
    std::uint32_t length;
    if (!in.readU32(length))
        return false;
    if (length == 0 || length == kUnknownLength) {
        Amf0Decoder decoder(in);
        return decoder.readValue(out);
    }
    // Checked before the end is computed, so the end set below never lies past the current one.
    if (length > in.remaining())
        return in.fail("value length " + std::to_string(length) + " runs past the end ("
            + std::to_string(in.remaining()) + " bytes remain)");
    const std::size_t end = in.position() + length;
    const std::size_t outerEnd = in.end();
    // The narrowed end keeps the value from reading into the next entry. It is put back on failure
    // too.
    in.setEnd(end);
    Amf0Decoder decoder(in);
    const bool ok = decoder.readValue(out);
    in.setEnd(outerEnd);
    // A value may end before its stated length, and the rest is skipped: at position 20 with
    // length 12, a value ending at 29 still leaves the input at 32.
    if (ok)
        in.seek(end);
    return ok;
}

bool writeName(AmfOutput& out, std::string_view name)
{
    // The length field has 16 bits, so 65536 would be written as 0. True means only that the name
    // fits; a write dropped at the output limit shows up in failed().
    if (name.size() > 0xffff)
        return out.fail("a name of " + std::to_string(name.size()) + " bytes is too long for a packet");
    out.writeU16(static_cast<std::uint16_t>(name.size()));
    out.writeBytes(name);
    return true;
}

bool writeValue(AmfOutput& out, std::uint16_t version, const Value& value)
{
    // The length is known only after the value is written, so a placeholder is patched later. An
    // offset is kept because the vector may move as it grows. The count starts after the
    // placeholder and includes the AMF3 switch marker.
    const std::size_t lengthAt = out.size();
    out.writeU32(0);
    const std::size_t start = out.size();
    if (version == 3) {
        out.writeU8(static_cast<std::uint8_t>(Amf0Marker::SwitchToAmf3));
        Amf3Encoder encoder(out);
        if (!encoder.writeValue(value))
            return false;
    } else {
        Amf0Encoder encoder(out);
        if (!encoder.writeValue(value))
            return false;
    }
    const std::size_t length = out.size() - start;
    if (length >= kUnknownLength)
        return out.fail("a value of " + std::to_string(length) + " bytes is too long for a packet");
    out.patchU32(lengthAt, static_cast<std::uint32_t>(length));
    return true;
}

} // namespace

RemotingBodyKind RemotingBody::kind() const
{
    // The size test comes first, since the subtraction would wrap for a target shorter than the
    // suffix.
    auto endsWith = [this](std::string_view suffix) {
        return target.size() >= suffix.size()
            && target.compare(target.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    if (endsWith("/onResult"))
        return RemotingBodyKind::Result;
    if (endsWith("/onStatus"))
        return RemotingBodyKind::Status;
    return RemotingBodyKind::Other;
}

const RemotingHeader* RemotingPacket::header(std::string_view name) const
{
    // The returned pointer refers into headers and lasts only until that vector changes.
    for (auto it = headers.rbegin(); it != headers.rend(); ++it)
        if (it->name == name)
            return &*it;
    return nullptr;
}

Result<RemotingPacket> RemotingPacket::read(std::span<const std::uint8_t> bytes, const AmfDecodeOptions& options)
{
    if (bytes.size() > options.limits.maxInputBytes)
        return Result<RemotingPacket>::failure(
            "packet of " + std::to_string(bytes.size()) + " bytes exceeds the limit");
    AmfInput in(bytes, options);
    RemotingPacket packet;
    std::uint16_t headerCount = 0, bodyCount = 0;
    // Once ok is false no later field is read, as the loops and the body count all test it first.
    bool ok = in.readU16(packet.version) && in.readU16(headerCount);
    for (std::uint16_t i = 0; ok && i < headerCount; ++i) {
        RemotingHeader header;
        std::uint8_t mustUnderstand;
        ok = readName(in, header.name) && in.readU8(mustUnderstand) && readValue(in, header.value);
        // The counts come from the input, so the vectors grow only by entries that were read in
        // full.
        if (ok) {
            header.mustUnderstand = mustUnderstand != 0;
            packet.headers.push_back(std::move(header));
        }
    }
    ok = ok && in.readU16(bodyCount);
    for (std::uint16_t i = 0; ok && i < bodyCount; ++i) {
        RemotingBody body;
        ok = readName(in, body.target) && readName(in, body.response) && readValue(in, body.value);
        if (ok)
            packet.bodies.push_back(std::move(body));
    }
    if (!ok)
        return Result<RemotingPacket>::failure(in.error());
    return packet;
}

Result<RemotingPacket> RemotingPacket::decodeReply(
    std::span<const std::uint8_t> bytes, std::int32_t parserType, const RecordRegistry& registry)
{
    AmfDecodeOptions options;
    options.parserType = parserType;
    options.registry = &registry;
    return read(bytes, options);
}

Result<std::vector<std::uint8_t>> RemotingPacket::write(const AmfEncodeOptions& options) const
{
    using Bytes = Result<std::vector<std::uint8_t>>;
    if (headers.size() > 0xffff || bodies.size() > 0xffff)
        return Bytes::failure("a packet holds at most 65535 headers and 65535 bodies");
    std::vector<std::uint8_t> bytes;
    AmfOutput out(bytes, options);
    out.writeU16(version);
    out.writeU16(static_cast<std::uint16_t>(headers.size()));
    for (const auto& header : headers) {
        if (!writeName(out, header.name))
            return Bytes::failure(out.error());
        out.writeU8(header.mustUnderstand ? 1 : 0);
        if (!writeValue(out, version, header.value))
            return Bytes::failure(out.error());
    }
    out.writeU16(static_cast<std::uint16_t>(bodies.size()));
    for (const auto& body : bodies) {
        if (!writeName(out, body.target) || !writeName(out, body.response) || !writeValue(out, version, body.value))
            return Bytes::failure(out.error());
    }
    // Catches failures of writes that return nothing, such as the counts.
    if (out.failed())
        return Bytes::failure(out.error());
    // Trims the vector to the written bytes before it is returned; the output's destructor runs
    // only after the return value is built, too late to do it.
    out.bytes();
    return bytes;
}

} // namespace tessaly
