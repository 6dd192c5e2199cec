#pragma once

#include "server/WireKinds.h"
#include "server/vo/BaseBuildingStaticDataModel.h"
#include "server/vo/RecordFields.h"

#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

class KeyedDecoder;

// A building definition from the server: kinds, prices, unlock rules, build time, wonder stages
// and texts. Texts keep the value as it came; readers take their integer value where they need
// a number. Fields commented "carried" are kept so the record mirrors the server's definition.
class DecorationVO : public BaseBuildingStaticDataModel {
public:
    static constexpr std::string_view kKindWonder = wireText(DecorationKind::Wonder);
    static constexpr std::string_view kKindExpansion = wireText(DecorationKind::Expansion);
    static constexpr std::string_view kKindMaterial = wireText(DecorationKind::Material);

    // A bare definition with the base defaults (the world fills a construction site's one).
    DecorationVO() = default;
    explicit DecorationVO(const KeyedDecoder& decoder);
    // A copy for a building's upgraded art: every decoded field but the crystal flag, with the
    // base defaults for id, title and art height; the wonder stages are shared.
    static std::shared_ptr<DecorationVO> initWithDecorationVO(const DecorationVO& source);

    static const RecordFieldTable<DecorationVO>& fields();

    // The building drawer's order of two sort keys as decoded: -1, 0 or 1. Numbers and numeric
    // texts compare by value ("9" before "10"); a missing key comes first and other texts last,
    // among themselves as texts, so the order stays total whatever the server mixes.
    static int compareDisplayOrder(const Value& a, const Value& b);
    static bool displaysBefore(const DecorationVO& a, const DecorationVO& b);

    std::optional<std::string> did; // definition id, also the art key
    std::optional<std::string> name;
    std::optional<std::string> kind; // a DecorationKind's text
    std::optional<std::string> source_info; // carried
    std::optional<std::string> art_extension; // carried
    std::optional<std::string> is_upgradable;
    std::optional<std::string> image_path; // picture of the shop tile
    std::optional<std::string> length; // footprint depth as sent; m_height holds its integer value
    std::optional<std::string> unlock_level;
    std::optional<std::string> available_in_shop;
    std::optional<std::string> is_gift; // carried
    std::optional<std::string> xp;
    std::optional<std::string> ingame_cash_cost;
    std::optional<std::string> real_cash_cost;
    std::optional<std::string> unlock_cost;
    std::optional<std::string> sn_cash_cost_avail; // carried
    std::optional<std::string> animated;
    std::optional<std::string> hint_z_pos; // carried
    std::optional<std::string> display_mode; // carried
    std::optional<std::string> construction_mode; // carried
    std::optional<std::string> can_be_solo; // carried
    std::optional<std::string> can_rotate; // carried
    std::optional<std::string> default_frame_label; // carried
    std::optional<std::string> max_stages; // carried
    std::optional<std::string> requires_; // "requires" (a C++ keyword); carried
    std::optional<std::string> reputation;
    std::optional<std::string> energy_cap; // carried
    std::optional<std::string> is_new; // carried
    std::optional<std::string> build_time; // seconds
    std::optional<std::string> instant_finish_cash; // carried
    std::optional<std::string> neighbor_req; // neighbours a wonder needs, as decimal text
    Value display_order; // the drawer's sort key, kept as decoded: a number or a text
    Value wonder_stages; // array
    std::optional<std::string> sub_kind;
    std::optional<std::string> en_US, es_LA, fr_FR, de_DE, ru_RU, nl_NL, pl_PL; // carried
    std::optional<std::string> title;
    std::optional<std::string> desc;
    std::optional<std::string> disposition; // carried
    bool m_isCrystalBuilding = false; // bought with time crystals
};

} // namespace tessaly
