// tessaly-amf: AMF bytes <-> JSON, for reading server replies and writing fixtures.
//   tessaly-amf decode [--amf0|--amf3|--packet]   bytes on stdin -> JSON on stdout
//   tessaly-amf encode [--amf0|--amf3|--packet]   JSON on stdin -> bytes on stdout
// --packet (a remoting packet) is the default. Bad input: one line on stderr, exit status 1.

#include "AmfJson.h"
#include "amf/Amf0Decoder.h"
#include "amf/Amf0Encoder.h"
#include "amf/Amf3Decoder.h"
#include "amf/Amf3Encoder.h"
#include "amf/RemotingPacket.h"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

using namespace tessaly;

namespace {

enum class Format { Amf0, Amf3, Packet };

constexpr const char* kUsage = "usage: tessaly-amf decode|encode [--amf0|--amf3|--packet]\n"
                               "  decode: AMF bytes on stdin -> JSON on stdout\n"
                               "  encode: JSON on stdin -> AMF bytes on stdout\n"
                               "  --packet (a remoting packet) is the default\n";

// Returns 2 so that a caller can tell a wrong command line from bad input, which ends with 1
// through failure().
int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

// Line breaks in the message become spaces, which keeps the report to one line of stderr even when
// a decoder's error text has several. The result is the exit status, so callers write "return
// failure(...)".
int failure(const std::string& message)
{
    std::string line = message;
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    std::fprintf(stderr, "tessaly-amf: %s\n", line.c_str());
    return 1;
}

// Collects stdin in blocks of up to 64 KiB until fread gives nothing more; empty input yields an
// empty vector, which the decoder or parser then judges.
std::vector<std::uint8_t> readInput()
{
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    return bytes;
}

int decode(Format format)
{
    const auto bytes = readInput();
    // Starts with an empty JSON value only so that both branches can assign to it; the one check
    // after them covers fromPacket() and fromValue() alike.
    Result<AmfJson::Json> json = AmfJson::Json();
    if (format == Format::Packet) {
        auto packet = RemotingPacket::read(bytes);
        if (!packet)
            return failure(packet.error());
        json = AmfJson::fromPacket(*packet);
    } else {
        auto value = format == Format::Amf0 ? Amf0Decoder::decode(bytes) : Amf3Decoder::decode(bytes);
        if (!value)
            return failure(value.error());
        json = AmfJson::fromValue(*value);
    }
    if (!json)
        return failure(json.error());
    // Texts that are not UTF-8 are shown with replacement characters rather than refused.
    std::string text = json->dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

int encode(Format format)
{
    const auto input = readInput();
    // The last argument turns exceptions off, so malformed text comes back as a discarded value
    // that has to be tested before use.
    auto json = AmfJson::Json::parse(input.begin(), input.end(), nullptr, false);
    if (json.is_discarded())
        return failure("the input is not valid JSON");
    Result<std::vector<std::uint8_t>> bytes = std::vector<std::uint8_t>();
    if (format == Format::Packet) {
        auto packet = AmfJson::toPacket(json);
        if (!packet)
            return failure(packet.error());
        // write() can fail as the encoders can, so its error is left in bytes for the shared check
        // below.
        bytes = packet->write();
    } else {
        auto value = AmfJson::toValue(json);
        if (!value)
            return failure(value.error());
        bytes = format == Format::Amf0 ? Amf0Encoder::encode(*value) : Amf3Encoder::encode(*value);
    }
    if (!bytes)
        return failure(bytes.error());
    // Output starts only once the whole encoding has succeeded, so a failed run leaves stdout
    // empty.
    std::fwrite(bytes->data(), 1, bytes->size(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Help that was asked for goes to stdout with status 0, unlike usage(), and counts only as the
    // sole argument.
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 2 || argc > 3)
        return usage();
    const std::string_view command = argv[1];
    Format format = Format::Packet;
    if (argc == 3) {
        const std::string_view option = argv[2];
        if (option == "--amf0")
            format = Format::Amf0;
        else if (option == "--amf3")
            format = Format::Amf3;
        else if (option == "--packet")
            format = Format::Packet;
        else
            return usage();
    }
    // The option has been checked by now and an unknown command falls through to usage(), so stdin
    // is not read for a wrong command line.
    if (command == "decode")
        return decode(format);
    if (command == "encode")
        return encode(format);
    return usage();
}
