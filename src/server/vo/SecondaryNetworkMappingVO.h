#pragma once

#include "server/vo/RecordFields.h"

#include <optional>
#include <string>

namespace tessaly {

class KeyedDecoder;

// One further network of a user: the user's id there and the network.
class SecondaryNetworkMappingVO : public Record {
public:
    SecondaryNetworkMappingVO() = default;
    explicit SecondaryNetworkMappingVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<SecondaryNetworkMappingVO>& fields();

    std::optional<std::string> sn_id;
    std::optional<std::string> sn_type;
};

} // namespace tessaly
