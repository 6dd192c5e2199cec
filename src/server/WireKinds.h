#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>

namespace tessaly {

// The kinds the game, the local server and the content tools exchange as bare numbers: one enum
// per family, each value its code on the wire. Constants only (the local server and the content
// tools read this header and link nothing of the game). A new kind is a member of its enum here and
// of its family's line below; a code is never written as digits anywhere else
// (scripts/lib/wire_kinds.py checks).

// A building definition's "kind", also the kind a non-placeable holding carries (a material or
// time crystals).
enum class DecorationKind {
    Artifact = 1,
    Wonder = 2,
    Expansion = 4,
    Path = 6,
    Building = 7,
    Decoration = 8,
    Material = 10,
    TimeCrystal = 11,
};

// What "shop.buyItems" buys: its first argument (and what "shop.sellItem" sells: a building). A
// pack is any offer the store sells by its row (hints, an energy can, gold or silver, time crystals).
enum class PurchaseKind {
    Building = 1,
    Pack = 3,
    MissionUnlock = 6,
    SilverMaterial = 7,
    GoldMaterial = 8,
    Chapter = 10,
};

// The partner feed's kind of spending: a purchase's "consumeType" and the first field of a
// consumption report.
enum class SpendingKind {
    Exchange = 1,
    EnergyCan = 2,
    Material = 3,
    HintPack = 4,
    Scene = 5,
    Building = 6,
    FinishConstructions = 7,
};

// An early unlock's "item_type": a scene (a mission) or a chapter (a story).
enum class UnlockedItemType {
    Mission = 2,
    Story = 3,
};

// A scene's play mode, as the scene's records and its start calls carry it.
enum class SceneMode {
    Standard = 1,
    Flashlight = 2,
    Paradox = 4,
    Blitz = 5,
};

// A featured item's "item_type" in the newspaper.
enum class FeaturedItemKind {
    Scene = 1,
    Decoration = 2,
};

// What a touch on the garden found, the "buildingType" the gestures post to the garden (the
// ghost: the piece being placed).
enum class GardenPlacement {
    Ghost = -11,
    Building = 1,
    Road = 2,
    Wonder = 3,
    Nothing = 100,
};

// A quest action's "action_type": what the server counts towards a quest.
enum class QuestAction {
    MissionPlayed = 1,
    ItemBought = 3,
};

// A quest's "type": a story quest opens with its dialogue.
enum class QuestType {
    Story = 1,
};

// A sponsor screen's "type" among the rules' sponsor fields: a timed one closes by itself.
enum class SponsorType {
    Timed = 1,
};

// The "type" of "requests.get": which requests the player's inbox asks for.
enum class RequestsFilter {
    Every = -1,
};

// Every member of each family, for reading a code back and writing it as text.
template <typename Kind> struct WireFamily {
    static constexpr bool known = false;
};

#define TESSALY_WIRE_FAMILY(Kind, ...)                                                                                 \
    template <> struct WireFamily<Kind> {                                                                              \
        static constexpr bool known = true;                                                                            \
        static constexpr Kind members[] = { __VA_ARGS__ };                                                             \
    }

TESSALY_WIRE_FAMILY(DecorationKind, DecorationKind::Artifact, DecorationKind::Wonder, DecorationKind::Expansion,
    DecorationKind::Path, DecorationKind::Building, DecorationKind::Decoration, DecorationKind::Material,
    DecorationKind::TimeCrystal);
TESSALY_WIRE_FAMILY(PurchaseKind, PurchaseKind::Building, PurchaseKind::Pack, PurchaseKind::MissionUnlock,
    PurchaseKind::SilverMaterial, PurchaseKind::GoldMaterial, PurchaseKind::Chapter);
TESSALY_WIRE_FAMILY(SpendingKind, SpendingKind::Exchange, SpendingKind::EnergyCan, SpendingKind::Material,
    SpendingKind::HintPack, SpendingKind::Scene, SpendingKind::Building, SpendingKind::FinishConstructions);
TESSALY_WIRE_FAMILY(UnlockedItemType, UnlockedItemType::Mission, UnlockedItemType::Story);
TESSALY_WIRE_FAMILY(SceneMode, SceneMode::Standard, SceneMode::Flashlight, SceneMode::Paradox, SceneMode::Blitz);
TESSALY_WIRE_FAMILY(FeaturedItemKind, FeaturedItemKind::Scene, FeaturedItemKind::Decoration);
TESSALY_WIRE_FAMILY(GardenPlacement, GardenPlacement::Ghost, GardenPlacement::Building, GardenPlacement::Road,
    GardenPlacement::Wonder, GardenPlacement::Nothing);
TESSALY_WIRE_FAMILY(QuestAction, QuestAction::MissionPlayed, QuestAction::ItemBought);
TESSALY_WIRE_FAMILY(QuestType, QuestType::Story);
TESSALY_WIRE_FAMILY(RequestsFilter, RequestsFilter::Every);
TESSALY_WIRE_FAMILY(SponsorType, SponsorType::Timed);

#undef TESSALY_WIRE_FAMILY

template <typename Kind>
concept WireKind = WireFamily<Kind>::known;

namespace wire_detail {

// Each family's codes as decimal text, built at compile time in the order of its members.
template <typename Kind> struct DecimalTexts {
    static constexpr std::size_t kCount = std::size(WireFamily<Kind>::members);
    char text[kCount][12] {};
    std::size_t size[kCount] {};

    constexpr DecimalTexts()
    {
        for (std::size_t i = 0; i < kCount; ++i) {
            const long long code = static_cast<long long>(WireFamily<Kind>::members[i]);
            char reversed[12] {};
            std::size_t count = 0;
            long long rest = code < 0 ? -code : code;
            do {
                reversed[count++] = char('0' + rest % 10);
                rest /= 10;
            } while (rest != 0);
            std::size_t at = 0;
            if (code < 0)
                text[i][at++] = '-';
            while (count > 0)
                text[i][at++] = reversed[--count];
            size[i] = at;
        }
    }
};

template <typename Kind> inline constexpr DecimalTexts<Kind> kDecimalTexts {};

// Reached only for a member left out of its family's line. Not constexpr: a constant made from
// such a member does not compile.
inline std::string_view unlisted()
{
    return {};
}

} // namespace wire_detail

// The code a kind is sent as, where the wire carries a number.
template <WireKind Kind> constexpr int wireNumber(Kind kind)
{
    return static_cast<int>(kind);
}

// The code as decimal text, where the wire carries text: wireText(PurchaseKind::Building) is "1".
template <WireKind Kind> constexpr std::string_view wireText(Kind kind)
{
    const auto& texts = wire_detail::kDecimalTexts<Kind>;
    for (std::size_t i = 0; i < texts.kCount; ++i)
        if (WireFamily<Kind>::members[i] == kind)
            return { texts.text[i], texts.size[i] };
    return wire_detail::unlisted();
}

// The kind of a family a number names; none for a number no kind of it has.
template <WireKind Kind> constexpr std::optional<Kind> wireKindOf(long long number)
{
    for (Kind kind : WireFamily<Kind>::members)
        if (static_cast<long long>(kind) == number)
            return kind;
    return std::nullopt;
}

// The kind a code's text names, written as the wire writes it ("6", not "06" or " 6").
template <WireKind Kind> constexpr std::optional<Kind> wireKindOf(std::string_view text)
{
    for (Kind kind : WireFamily<Kind>::members)
        if (wireText(kind) == text)
            return kind;
    return std::nullopt;
}

constexpr std::optional<DecorationKind> decorationKindOf(std::string_view text)
{
    return wireKindOf<DecorationKind>(text);
}

constexpr std::optional<PurchaseKind> purchaseKindOf(std::string_view text)
{
    return wireKindOf<PurchaseKind>(text);
}

constexpr std::optional<FeaturedItemKind> featuredItemKindOf(std::string_view text)
{
    return wireKindOf<FeaturedItemKind>(text);
}

constexpr std::optional<QuestAction> questActionOf(std::string_view text)
{
    return wireKindOf<QuestAction>(text);
}

} // namespace tessaly
