#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

// A conventional AMF3 decoder, the speed reference of bench_amf: the straightforward design
// general-purpose AMF3 libraries take, written here because the system packages none. A value is a
// std::variant; texts are std::string, arrays std::vector, members std::map; arrays and objects
// are shared so that references share them; the reference tables hold copies of the texts and
// the values read. It decodes what the game's replies carry and checks what a decoder must
// (markers, lengths, reference indices), nothing more.
namespace tessaly::bench::peer {

struct Array;
struct Object;

struct Undefined { };
struct Date {
    double ms = 0;
};
struct Xml {
    std::string text;
};
using Bytes = std::vector<std::uint8_t>;

using Value = std::variant<std::monostate, Undefined, bool, std::int32_t, double, std::string, Date, Xml,
    std::shared_ptr<Bytes>, std::shared_ptr<Array>, std::shared_ptr<Object>>;

struct Array {
    std::vector<Value> dense;
    std::map<std::string, Value> associative;
};

struct Object {
    std::string className;
    std::map<std::string, Value> members;
};

// A remoting packet: its headers' and bodies' values (each an AMF0 switch to AMF3).
struct Packet {
    struct Message {
        std::string target;
        std::string response;
        Value value;
    };
    std::vector<Message> headers;
    std::vector<Message> bodies;
};

// False when the bytes are not a packet it reads.
bool decodePacket(std::span<const std::uint8_t> bytes, Packet& out);

} // namespace tessaly::bench::peer
