/*
 * Turns one keyed field of a server object into a member of a record. A row built by recordField()
 * calls readField(), which applies the read kind and yields a Value; assignField() then converts
 * that Value to the member's type. The integer kinds share readFigure() and differ mainly in what
 * stands in for a missing or refused figure. The trace functions at the end serve the list and
 * single-record templates of the header. Nothing here keeps state between calls.
 */
#include "server/vo/RecordFields.h"

#include "foundation/CheckedNumber.h"
#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/Logger/TraceMasking.h"
#include "server/modelInterface/Utils.h"

namespace tessaly {

namespace {

// Text read through the decoder's text rule: a number gives its decimal text.
Value textOf(const KeyedDecoder& decoder, const char* key)
{
    auto text = decoder.decodeString(key);
    return text ? Value(*text) : Value();
}

bool isEmptyText(const Value& value)
{
    return value.isString() && value.asString().empty();
}

// Integer-wide reads: text "12" and a double 5e8 are figures, "" and null are no value at all.
std::int32_t figureOr(const KeyedDecoder& decoder, const char* key, std::int32_t absent)
{
    // Missing, null, empty and refused input all become `absent`, so the caller cannot tell them
    // apart.
    return readFigure(decoder, key).value_or(absent);
}

} // namespace

std::optional<std::int32_t> readFigure(const KeyedDecoder& decoder, std::string_view key)
{
    const Value sent = decoder.decodeObject(key);
    // These leave without a trace line, ahead of the conversion whose refusals are traced.
    if (sent.isNullish() || isEmptyText(sent))
        return std::nullopt;
    const auto read = checkedInteger(sent, NumberRange::int32());
    if (!read) {
        const std::string& record = decoder.className();
        TRACE_LINE(kTraceErr, "{} \"{}\": {}; the field is taken as absent", record.empty() ? "a record" : record, key,
            read.error());
        return std::nullopt;
    }
    // The conversion was held to the 32-bit range above, so this cast loses nothing.
    return static_cast<std::int32_t>(*read);
}

const char* readKindName(ReadKind kind)
{
    // With no default case, a compiler that warns about switches can point out a new kind left
    // unnamed.
    switch (kind) {
    case ReadKind::Text: return "Text";
    case ReadKind::Object: return "Object";
    case ReadKind::Integer: return "Integer";
    case ReadKind::IntegerText: return "IntegerText";
    case ReadKind::ObjectInteger: return "ObjectInteger";
    case ReadKind::Bool: return "Bool";
    case ReadKind::BoolOrYes: return "BoolOrYes";
    case ReadKind::IntegerOrDefault: return "IntegerOrDefault";
    case ReadKind::IntegerLowByte: return "IntegerLowByte";
    case ReadKind::IntegerSeconds: return "IntegerSeconds";
    case ReadKind::ConvertedInteger: return "ConvertedInteger";
    case ReadKind::UnlockInteger: return "UnlockInteger";
    case ReadKind::MissionReputation: return "MissionReputation";
    case ReadKind::ArchivePath: return "ArchivePath";
    case ReadKind::ArtAddress: return "ArtAddress";
    case ReadKind::SentInteger: return "SentInteger";
    }
    return "?";
}

Value readField(const KeyedDecoder& decoder, const char* key, ReadKind kind, std::int32_t fallback)
{
    switch (kind) {
    case ReadKind::Text: return textOf(decoder, key);
    case ReadKind::Object: return decoder.decodeObject(key);
    case ReadKind::Integer: return Value(figureOr(decoder, key, 0));
    case ReadKind::IntegerText: return Value(std::to_string(figureOr(decoder, key, 0)));
    case ReadKind::ObjectInteger: return Value(figureOr(decoder, key, 0));
    case ReadKind::Bool: return Value(decoder.decodeBool(key));
    case ReadKind::BoolOrYes: return Value(decoder.containsValueForKey(key) ? decoder.decodeBool(key) : true);
    case ReadKind::IntegerOrDefault:
        // The fallback covers a missing key only: with a fallback of 5, no key reads 5, but a key
        // sent with text that is no number reads 0.
        return Value(decoder.containsValueForKey(key) ? figureOr(decoder, key, 0) : fallback);
    // The mask drops the higher bits: 258 leaves 2 and reads YES, 512 leaves 0 and reads NO.
    case ReadKind::IntegerLowByte: return Value((figureOr(decoder, key, 0) & 0xFF) != 0);
    case ReadKind::IntegerSeconds: return Value(static_cast<double>(figureOr(decoder, key, 0)));
    case ReadKind::ConvertedInteger: return Value(figureOr(decoder, key, -1));
    // Unlike ConvertedInteger, a key that is present with empty text or a refused figure gives 0
    // here; only a missing key gives -1.
    case ReadKind::UnlockInteger: return Value(decoder.containsValueForKey(key) ? figureOr(decoder, key, 0) : -1);
    // The server sends a text; a number is taken by its value instead of being measured as text.
    case ReadKind::MissionReputation: return Value(figureOr(decoder, key, 0));
    case ReadKind::ArchivePath: {
        Value text = textOf(decoder, key);
        // Null is passed on as it is, so a missing path stays distinct from an empty one.
        return text.isNull() ? text : Value(replaceAll(text.asString(), ".swf", ".zip"));
    }
    case ReadKind::ArtAddress: break; // needs the record's kind; DecorationVO reads it itself
    case ReadKind::SentInteger: {
        const auto figure = readFigure(decoder, key);
        return figure ? Value(*figure) : Value();
    }
    }
    // ArtAddress ends here as null, so a row that used it through recordField() would clear a text
    // member.
    return Value();
}

// Anything but text clears the member, so decoding into a record already in use leaves no old text
// behind.
void assignField(std::optional<std::string>& member, const Value& read)
{
    if (read.isString())
        member = read.asString();
    else
        member.reset();
}

void assignField(std::int32_t& member, const Value& read)
{
    // The integer kinds hand over figures already held to 32 bits, so narrowing keeps their value.
    member = static_cast<std::int32_t>(read.asInt());
}
void assignField(std::optional<std::int32_t>& member, const Value& read)
{
    // Null must clear the member; converting it would lose the difference between "not sent" and a
    // number.
    if (read.isNull())
        member.reset();
    else
        member = static_cast<std::int32_t>(read.asInt());
}
void assignField(bool& member, const Value& read)
{
    member = read.asBool();
}
void assignField(double& member, const Value& read)
{
    member = read.asDouble();
}
void assignField(Value& member, const Value& read)
{
    member = read;
}

Value fieldValue(const std::optional<std::string>& member)
{
    // An absent member becomes null and an empty text stays text, so the two remain distinct.
    return member ? Value(*member) : Value();
}

// Logged as information because recordsOf() keeps the entry, whereas a skipped one is a warning.
// The index is the position in the sent array, skipped entries included, so it can be higher than
// the position in the result.
void traceUntypedListEntry(std::size_t index, const Value& item)
{
    TRACE_LINE(kTraceInfo, "list entry {} arrived untyped ({}); decoded as a record", index, describeShape(item));
}

void traceUntypedRecord(std::string_view what, const Value& value)
{
    TRACE_LINE(kTraceInfo, "{} arrived untyped ({}); decoded as a record", what, describeShape(value));
}

void traceSkippedListEntry(std::size_t index, const Value& item)
{
    TRACE_LINE(kTraceWarn, "list entry {} is not a record of this list ({}); skipped", index, describeShape(item));
}

} // namespace tessaly
