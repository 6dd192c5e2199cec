#pragma once

#include "amf/AmfOptions.h"
#include "foundation/Result.h"
#include "foundation/Value.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

class RecordRegistry;

struct RemotingHeader {
    std::string name;
    bool mustUnderstand = false;
    Value value;
};

// How a reply body answers its request.
enum class RemotingBodyKind {
    Result, // target ".../onResult": the call succeeded, the value is its result
    Status, // target ".../onStatus": the call failed, the value describes the fault
    Other, // a request body, or anything else
};

struct RemotingBody {
    std::string target;
    std::string response;
    Value value;

    RemotingBodyKind kind() const;
};

// A remoting packet: version, headers and bodies, each header and body value with reference
// tables of its own. Reading accepts a stated value length that is exact, 0 or 0xFFFFFFFF (the
// last two mean "unknown": the value's own encoding tells where it ends); an exact length must
// fit the packet and bounds its value. Bytes after the last body are ignored. Writing states exact lengths. Version 3
// writes every value as the AMF3 switch marker and an AMF3 value; other versions write AMF0 values.
struct RemotingPacket {
    std::uint16_t version = 3;
    std::vector<RemotingHeader> headers;
    std::vector<RemotingBody> bodies;

    // The header of that name; the last one wins when several share it. Null when absent.
    const RemotingHeader* header(std::string_view name) const;

    static Result<RemotingPacket> read(std::span<const std::uint8_t> bytes, const AmfDecodeOptions& options = {});
    // A reply decoded as a remoting call asks: typed objects become records of the registry's
    // classes unless the parser type is kParserTypeGeneric.
    static Result<RemotingPacket> decodeReply(
        std::span<const std::uint8_t> bytes, std::int32_t parserType, const RecordRegistry& registry);

    Result<std::vector<std::uint8_t>> write(const AmfEncodeOptions& options = {}) const;
};

} // namespace tessaly
