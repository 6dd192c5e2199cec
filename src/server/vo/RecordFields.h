#pragma once

#include "amf/KeyedDecoder.h"
#include "foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// How a record reads one field of the server's typed object. Every record declares its fields
// once, as a table of (server key, member, read kind); decoding walks that table, and so do the
// tests, so the rules below are written here and nowhere else.
enum class ReadKind {
    Text, // the value as text (a number as its decimal text); nil for null or a missing key
    Object, // the value as sent: arrays, nested records, values sent back as they came
    // The integer kinds read a figure through the one checked conversion (foundation/CheckedNumber.h):
    // a number, or a text that is a number whole; a fraction, NaN, a figure beyond 32 bits or a
    // text that is no number is refused with a trace line and reads as missing.
    Integer, // a figure; null, empty text or a missing key read 0
    IntegerText, // Integer, kept as its decimal text
    ObjectInteger, // Integer (kept apart: the game read this one from whatever was sent)
    Bool, // a number's truth; anything else NO
    BoolOrYes, // Bool when the key was sent, YES when it is missing
    IntegerOrDefault, // Integer when the key was sent, the field's default when it is missing
    IntegerLowByte, // Integer kept as a one-byte flag: only its low byte counts (256 reads NO)
    IntegerSeconds, // Integer kept as whole seconds in a double
    ConvertedInteger, // -1 for null, a missing key or empty text, else the integer value
    UnlockInteger, // -1 for a missing key, else the integer value of what was sent
    MissionReputation, // 0 for null, a missing key or empty text, else the integer value
    ArchivePath, // Text with every ".swf" replaced by ".zip"
    ArtAddress, // "img/buildings/<p>/<p>.bld" for a non-empty path; "" for a garden expansion; else nil
    SentInteger, // Integer when the server sent a figure; nil otherwise, so absent never reads as 0
};

const char* readKindName(ReadKind kind);

// The field under `key` read by `kind` (ArtAddress excepted: it needs the record's kind), as a
// Value: text or null, integer, bool, double, or the value as sent.
Value readField(const KeyedDecoder& decoder, const char* key, ReadKind kind, std::int32_t fallback = 0);

// The field under `key` as a 32-bit figure: none when it is missing, null or empty text, and none
// with a trace line naming the record and the field when what was sent is no figure.
std::optional<std::int32_t> readFigure(const KeyedDecoder& decoder, std::string_view key);

// Conversions of a read field into the member types records use.
void assignField(std::optional<std::string>& member, const Value& read);
void assignField(std::int32_t& member, const Value& read);
void assignField(std::optional<std::int32_t>& member, const Value& read);
void assignField(bool& member, const Value& read);
void assignField(double& member, const Value& read);
void assignField(Value& member, const Value& read);

Value fieldValue(const std::optional<std::string>& member);
inline Value fieldValue(std::int32_t member)
{
    return Value(member);
}
inline Value fieldValue(const std::optional<std::int32_t>& member)
{
    return member ? Value(*member) : Value();
}
inline Value fieldValue(bool member)
{
    return Value(member);
}
inline Value fieldValue(double member)
{
    return Value(member);
}
inline Value fieldValue(const Value& member)
{
    return member;
}

template <class R> struct RecordField {
    const char* key;
    ReadKind kind;
    std::int32_t fallback = 0;
    std::function<void(R&, const KeyedDecoder&)> decode;
    // The member as a Value (text or null, integer, bool, double, or as sent).
    std::function<Value(const R&)> value;
};

template <class R> using RecordFieldTable = std::vector<RecordField<R>>;

// One table row: the member may belong to a base class of R.
template <class R, class C, class T>
RecordField<R> recordField(const char* key, T C::*member, ReadKind kind, std::int32_t fallback = 0)
{
    RecordField<R> field { key, kind, fallback, {}, {} };
    field.decode = [key, member, kind, fallback](R& record, const KeyedDecoder& decoder) {
        assignField(record.*member, readField(decoder, key, kind, fallback));
    };
    field.value = [member](const R& record) { return fieldValue(record.*member); };
    return field;
}

template <class R> void decodeFields(R& record, const KeyedDecoder& decoder, const RecordFieldTable<R>& table)
{
    for (const auto& field : table)
        field.decode(record, decoder);
}

// Trace lines of the list reader: an untyped entry decoded, an entry that is no record at all.
void traceUntypedListEntry(std::size_t index, const Value& item);
void traceSkippedListEntry(std::size_t index, const Value& item);
// Trace line of the single-record reader: a record that arrived untyped, read by its keys.
void traceUntypedRecord(std::string_view what, const Value& value);

// Whether a value is a record sent without its class: a dictionary or an anonymous object.
inline bool isUntypedRecord(const Value& value)
{
    return value.isDictionary() || (value.isObject() && value.className().empty() && !value.record());
}

// The records of class T among an array's elements, in order. An element carrying a T is taken
// as it is; an untyped element (a dictionary or an anonymous object) is decoded as a T, as a
// single untyped record is. Elements that are no T (numbers, texts, nulls, objects of another
// class) are skipped, each with a trace line.
template <class T> std::vector<std::shared_ptr<T>> recordsOf(const Value& array)
{
    std::vector<std::shared_ptr<T>> out;
    if (!array.isArray() && !array.isVector())
        return out;
    std::size_t index = 0;
    for (const Value& item : array.items()) {
        if (auto record = item.recordAs<T>()) {
            out.push_back(std::move(record));
        } else if (isUntypedRecord(item)) {
            traceUntypedListEntry(index, item);
            out.push_back(std::make_shared<T>(KeyedDecoder(item)));
        } else {
            traceSkippedListEntry(index, item);
        }
        ++index;
    }
    return out;
}

// The record of class T that `value` carries, or one decoded from it when it is a keyed value
// carrying no record (a reply read with the generic parser type); none for anything else.
template <class T> std::shared_ptr<T> recordFrom(const Value& value)
{
    if (auto record = value.recordAs<T>())
        return record;
    if (value.isKeyed() && !value.record())
        return std::make_shared<T>(KeyedDecoder(value));
    return nullptr;
}

// The single record of class T that `value` carries; one sent untyped (a dictionary or an
// anonymous object) is read as a T with a trace line naming `what`, as list entries are. None for
// anything else (a missing key, a number, an object of another class).
template <class T> std::shared_ptr<T> singleRecordOf(const Value& value, std::string_view what)
{
    if (auto record = value.recordAs<T>())
        return record;
    if (!isUntypedRecord(value))
        return nullptr;
    traceUntypedRecord(what, value);
    return std::make_shared<T>(KeyedDecoder(value));
}

} // namespace tessaly
