#pragma once

#include <cstdint>
#include <string_view>

namespace tessaly {

// Type markers of the public AMF0 format.
enum class Amf0Marker : std::uint8_t {
    Number = 0x00,
    Boolean = 0x01,
    String = 0x02,
    Object = 0x03,
    MovieClip = 0x04, // reserved, never sent
    Null = 0x05,
    Undefined = 0x06,
    Reference = 0x07,
    EcmaArray = 0x08,
    ObjectEnd = 0x09,
    StrictArray = 0x0a,
    Date = 0x0b,
    LongString = 0x0c,
    Unsupported = 0x0d,
    RecordSet = 0x0e, // reserved, never sent
    XmlDocument = 0x0f,
    TypedObject = 0x10,
    SwitchToAmf3 = 0x11,
};

// Type markers of the public AMF3 format.
enum class Amf3Marker : std::uint8_t {
    Undefined = 0x00,
    Null = 0x01,
    False = 0x02,
    True = 0x03,
    Integer = 0x04,
    Double = 0x05,
    String = 0x06,
    XmlDocument = 0x07,
    Date = 0x08,
    Array = 0x09,
    Object = 0x0a,
    Xml = 0x0b,
    ByteArray = 0x0c,
    VectorInt = 0x0d,
    VectorUint = 0x0e,
    VectorDouble = 0x0f,
    VectorObject = 0x10,
    Dictionary = 0x11,
};

// The AMF3 integer range; other integers travel as doubles.
inline constexpr std::int64_t kAmf3IntegerMin = -(std::int64_t { 1 } << 28);
inline constexpr std::int64_t kAmf3IntegerMax = (std::int64_t { 1 } << 28) - 1;
// Largest length or count a U29 header can carry (one bit goes to the reference flag).
inline constexpr std::uint32_t kAmf3MaxLength = (1u << 28) - 1;

// The externalizable classes remoting servers wrap values in; each writes one AMF3 value.
// The decoder unwraps them: the wrapped value takes the wrapper's place.
inline constexpr std::string_view kArrayCollectionClass = "flex.messaging.io.ArrayCollection";
inline constexpr std::string_view kObjectProxyClass = "flex.messaging.io.ObjectProxy";

} // namespace tessaly
