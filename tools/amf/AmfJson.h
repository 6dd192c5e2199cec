#pragma once

#include "amf/RemotingPacket.h"
#include "foundation/Result.h"
#include "foundation/Value.h"

#include <cstddef>
#include <nlohmann/json.hpp>

namespace tessaly {

// The JSON form of AMF values, for reading replies and writing fixtures by hand:
//   null and undefined -> null; booleans and strings as they are; an integer -> a JSON integer,
//   a double -> a number with a decimal point or exponent (3.0), NaN and the infinities ->
//   {"$double": "NaN" | "Infinity" | "-Infinity"};
//   a dense array -> [...]; an array with an associative part -> {"$assoc": {...}, "$dense": [...]};
//   an anonymous object -> {...}; a typed object -> {"$class": name, ...members}, with
//   "$sealed": n when only the first n members are sealed and "$dynamic": true for dynamic traits;
//   a date -> {"$date": milliseconds}; a byte array -> {"$bytes": "lower-case hex"};
//   XML -> {"$xml": text} ("$document": true for an XML document);
//   a vector -> {"$vector": [...], "$type": "int|uint|double|object", "$fixed": bool} with
//   "$objectType" for a named object vector; a dictionary -> {"$dict": [[key, value], ...]} with
//   "$weak": true for weak keys.
// A container, date or byte array met again within one value (a header's or a body's) keeps its
// identity: its first place carries "$id": n (an array then takes the {"$dense": [...]} form) and
// every later place is {"$ref": n}, so a reply that refers back to an object encodes to the same
// bytes again.
// Member names that start with "$" are written with one more "$" in front ("$$x" is the name "$x").
// A packet -> {"version": n, "headers": [{"name", "mustUnderstand", "value"}],
//              "bodies": [{"target", "response", "value"}]}.
class AmfJson {
public:
    using Json = nlohmann::ordered_json;

    // maxNodes bounds the JSON nodes written.
    static Result<Json> fromValue(const Value& value, std::size_t maxNodes = 10'000'000);
    static Result<Value> toValue(const Json& json);
    static Result<Json> fromPacket(const RemotingPacket& packet, std::size_t maxNodes = 10'000'000);
    static Result<RemotingPacket> toPacket(const Json& json);

    // Deeper JSON or values are refused.
    static constexpr std::size_t kMaxDepth = 1024;
};

} // namespace tessaly
