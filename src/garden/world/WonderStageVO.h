#pragma once

#include "server/vo/RecordFields.h"

#include <optional>
#include <string>

namespace tessaly {

class KeyedDecoder;

// One stage of a wonder: the neighbours it needs and the id that names it to the server.
class WonderStageVO : public Record {
public:
    static constexpr const char* kClassName = "WonderStageVO";

    WonderStageVO() = default;
    explicit WonderStageVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<WonderStageVO>& fields();

    std::optional<std::string> wsid;
    std::optional<std::string> did;
    std::optional<std::string> name;
    std::optional<std::string> desc;
    std::optional<std::string> viral_desc;
    std::optional<std::string> image_path;
    std::optional<std::string> req_friends;
};

} // namespace tessaly
