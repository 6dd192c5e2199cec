// libFuzzer target for the AMF readers and writers. The first byte picks the form (packet, AMF0
// value, AMF3 value) and the parser type; the rest is the input. Whatever decodes must encode to
// bytes that decode again, and a second round must reproduce the bytes exactly.
// Seeds: fuzz/amf/corpus/, and the shared-graph value the encoders must refuse, written by
// TESSALY_HOSTILE_AMF_DIR=<dir> amf_tests --gtest_filter='AmfEncodeLimits.*'.
// Run: fuzz_amf -max_total_time=600 <work dir> fuzz/amf/corpus <dir>

#include "amf/Amf0Decoder.h"
#include "amf/Amf0Encoder.h"
#include "amf/Amf3Decoder.h"
#include "amf/Amf3Encoder.h"
#include "amf/EncodableRecord.h"
#include "amf/KeyedDecoder.h"
#include "amf/KeyedEncoder.h"
#include "amf/RecordRegistry.h"
#include "amf/RemotingPacket.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace tessaly;

namespace {

// A record that reads a few fields and sends some of them back.
class FuzzRecord : public EncodableRecord {
public:
    explicit FuzzRecord(const KeyedDecoder& coder)
        : m_count(coder.decodeInt("count"))
        , m_flag(coder.decodeBool("flag"))
        , m_ratio(coder.decodeDouble("ratio"))
        , m_name(coder.decodeString("name"))
        , m_payload(coder.decodeObject("payload"))
        , m_hasExtra(coder.containsValueForKey("extra"))
    {
    }
    std::string className() const override { return "FuzzRecord"; }
    void encodeWithCoder(KeyedEncoder& coder) const override
    {
        coder.encodeInt(m_count, "count");
        coder.encodeBool(m_flag, "flag");
        coder.encodeDouble(m_ratio, "ratio");
        coder.encodeObject(m_name ? Value(*m_name) : Value(), "name");
        coder.encodeObject(m_payload, "payload");
        if (m_hasExtra)
            coder.encodeBool(true, "extra");
    }

private:
    std::int32_t m_count;
    bool m_flag;
    double m_ratio;
    std::optional<std::string> m_name;
    Value m_payload;
    bool m_hasExtra;
};

struct Plain : Record {
    explicit Plain(const KeyedDecoder& coder)
        : value(coder.decodeObject("value"))
    {
    }
    Value value;
};

const RecordRegistry& registry()
{
    static const RecordRegistry instance = [] {
        RecordRegistry r;
        r.add<FuzzRecord>("FuzzRecord");
        r.add<Plain>("Plain");
        return r;
    }();
    return instance;
}

enum class Form { Packet, Amf0, Amf3 };

using Bytes = std::vector<std::uint8_t>;

std::optional<Bytes> roundOnce(Form form, std::span<const std::uint8_t> input, const AmfDecodeOptions& options)
{
    // The writers are held to the bound the readers were held to.
    AmfEncodeOptions out;
    out.maxOutputBytes = options.limits.maxDecodedBytes;
    switch (form) {
    case Form::Packet: {
        auto packet = RemotingPacket::read(input, options);
        if (!packet)
            return std::nullopt;
        auto bytes = packet->write(out);
        return bytes ? std::optional<Bytes>(std::move(bytes).value()) : std::nullopt;
    }
    case Form::Amf0: {
        auto value = Amf0Decoder::decode(input, options);
        if (!value)
            return std::nullopt;
        auto bytes = Amf0Encoder::encode(*value, out);
        return bytes ? std::optional<Bytes>(std::move(bytes).value()) : std::nullopt;
    }
    case Form::Amf3: {
        auto value = Amf3Decoder::decode(input, options);
        if (!value)
            return std::nullopt;
        auto bytes = Amf3Encoder::encode(*value, out);
        return bytes ? std::optional<Bytes>(std::move(bytes).value()) : std::nullopt;
    }
    }
    return std::nullopt;
}

[[noreturn]] void broken(const char* what)
{
    std::fprintf(stderr, "fuzz_amf: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t mode = data[0];
    const Form form = static_cast<Form>(mode % 3);
    AmfDecodeOptions options;
    options.parserType = (mode & 0x80) ? kParserTypeGeneric : kParserTypeRecords;
    options.registry = &registry();
    // Small enough to keep each run quick; the limit logic is the same at any size.
    options.limits.maxDecodedBytes = 8 << 20;
    const std::span<const std::uint8_t> input(data + 1, size - 1);

    auto first = roundOnce(form, input, options);
    if (!first)
        return 0;
    // The encoder's output must always decode (and encode) again.
    auto second = roundOnce(form, *first, options);
    if (!second)
        broken("encoded output does not decode and encode again");
    // Pure AMF3 is canonical after one round. Writing AMF3-decoded values as AMF0 may merge an
    // array's items with same-named keys once, so the other forms are checked one round later.
    if (form == Form::Amf3) {
        if (*second != *first)
            broken("AMF3 round trip changed the bytes");
        return 0;
    }
    auto third = roundOnce(form, *second, options);
    if (!third || *third != *second)
        broken("round trip did not settle");
    return 0;
}
