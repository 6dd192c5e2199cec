#pragma once

#include "amf/EncodableRecord.h"

#include <memory>
#include <vector>

namespace tessaly {

class KeyedDecoder;
class MuseumDecorationVO;

// The garden's layout batch of one edit step: pieces moved or flipped, and pieces taken into the
// inventory. Sent to the server as a typed record of this name under the same two keys.
class MuseumConfigUpdateVO : public EncodableRecord {
public:
    static constexpr const char* kClassName = "MuseumConfigUpdateVO";
    static constexpr const char* kRepositioned = "repositioned";
    static constexpr const char* kRemoved = "removed";

    using Pieces = std::vector<std::shared_ptr<MuseumDecorationVO>>;

    MuseumConfigUpdateVO() = default;
    explicit MuseumConfigUpdateVO(const KeyedDecoder& decoder);

    std::string className() const override { return kClassName; }
    void encodeWithCoder(KeyedEncoder& coder) const override;

    bool isEmpty() const { return repositioned.empty() && removed.empty(); }

    Pieces repositioned;
    Pieces removed;
};

} // namespace tessaly
