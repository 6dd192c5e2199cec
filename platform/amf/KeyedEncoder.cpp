/*
 * Gathers a record's fields under string keys and turns them into one typed object. encode()
 * drives it: it makes a coder for the record's class, lets the record write its fields, then takes
 * the result from value().
 */
#include "amf/KeyedEncoder.h"

#include "amf/EncodableRecord.h"

namespace tessaly {

KeyedEncoder::KeyedEncoder(std::string className)
    : m_className(std::move(className))
{
}

void KeyedEncoder::encodeObject(Value value, std::string key)
{
    m_members.set(std::move(key), std::move(value));
}

void KeyedEncoder::encodeInt(std::int32_t value, std::string key)
{
    m_members.set(std::move(key), Value::integer(value));
}

void KeyedEncoder::encodeBool(bool value, std::string key)
{
    m_members.set(std::move(key), Value(value));
}

void KeyedEncoder::encodeDouble(double value, std::string key)
{
    m_members.set(std::move(key), Value(value));
}

void KeyedEncoder::encodeString(std::string_view value, std::string key)
{
    m_members.set(std::move(key), Value(value));
}

Value KeyedEncoder::value() const
{
    // The members are not moved out, so fields may still be added and value() called again.
    return Value::object(m_className, m_members);
}

Value KeyedEncoder::encode(const EncodableRecord& record)
{
    KeyedEncoder coder(record.className());
    record.encodeWithCoder(coder);
    return coder.value();
}

} // namespace tessaly
