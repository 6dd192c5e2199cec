#pragma once

#include "amf/EncodableRecord.h"
#include "server/vo/RecordFields.h"

#include <optional>
#include <string>

namespace tessaly {

class KeyedDecoder;
class KeyedEncoder;

// One material line of one upgrade stage for one kind of building; every field as text.
class UpgradeRequirementVO : public EncodableRecord {
public:
    static constexpr const char* kClassName = "UpgradeRequirementVO";

    UpgradeRequirementVO() = default;
    explicit UpgradeRequirementVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<UpgradeRequirementVO>& fields();

    std::string className() const override { return kClassName; }
    void encodeWithCoder(KeyedEncoder& coder) const override;

    std::optional<std::string> urid; // never read
    std::optional<std::string> kind, subkind;
    std::optional<std::string> level; // the stage reached by this upgrade
    std::optional<std::string> size; // "0" any footprint, "1" 1x1, "2" 1x2, "3" 2x1, "4" 2x2, "5" 3x3
    std::optional<std::string> material; // did of the material's definition
    std::optional<std::string> is_silver; // "1": bought with silver, otherwise asked of neighbours
    std::optional<std::string> count;
    std::optional<std::string> gold; // never read
};

} // namespace tessaly
