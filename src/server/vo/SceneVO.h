#pragma once

#include "server/vo/RecordFields.h"

#include <optional>
#include <string>

namespace tessaly {

class KeyedDecoder;

// The scene a mission plays.
class SceneVO : public Record {
public:
    SceneVO() = default;
    explicit SceneVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<SceneVO>& fields();

    std::optional<std::string> sid;
    std::optional<std::string> name; // the scene archive manager files the scene's assets under it
    std::optional<std::string> kind;
    std::optional<std::string> background_path; // the scene archive's address (".swf" read as ".zip")
    std::optional<std::string> energy;
};

} // namespace tessaly
