#pragma once

#include "foundation/Value.h"
#include "server/WireKinds.h"
#include "server/vo/RecordFields.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

class DecorationVO;
class KeyedDecoder;
class MissionVO;

// One item the newspaper features: a premium hidden-object scene (type "1") or a decoration
// (type "2"), with its sort key on the strip and its full definition as the server sent it.
class FeaturedItemVO : public Record {
public:
    static constexpr const char* kClassName = "FeaturedItemVO";
    static constexpr std::string_view kSceneType = wireText(FeaturedItemKind::Scene);
    static constexpr std::string_view kDecorationType = wireText(FeaturedItemKind::Decoration);

    FeaturedItemVO() = default;
    explicit FeaturedItemVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<FeaturedItemVO>& fields();

    // The definition as a scene or a decoration (typed or sent untyped); none for anything else.
    std::shared_ptr<MissionVO> mission() const;
    std::shared_ptr<DecorationVO> decoration() const;

    std::int32_t priority = 0;
    std::optional<std::string> itemType;
    std::optional<std::string> itemID;
    Value itemDefinition; // a MissionVO for type "1", a DecorationVO for type "2"

private:
    // Decoded once on first use, so that every reader holds the same definition.
    mutable std::shared_ptr<MissionVO> m_mission;
    mutable std::shared_ptr<DecorationVO> m_decoration;
};

} // namespace tessaly
