/*
 * Passes registration and creation on to the registry member, which finds the factory by its class
 * name.
 */
#include "amf/RecordRegistry.h"

#include "amf/KeyedDecoder.h"

namespace tessaly {

void RecordRegistry::add(std::string className, Factory factory)
{
    m_classes.add(std::move(className), std::move(factory));
}

std::shared_ptr<Record> RecordRegistry::create(std::string_view className, const KeyedDecoder& decoder) const
{
    return m_classes.create(className, decoder);
}

} // namespace tessaly
