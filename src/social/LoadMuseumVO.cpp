/*
 * Decodes the answer to a garden visit and the reward inside it. Each class keeps a table that
 * pairs a name in the data with a member and a kind of read, and its decoding constructor runs
 * that table. Object entries stay plain Values after decoding; neighbor() and bonus() turn two of
 * them into typed records when asked.
 */
#include "social/LoadMuseumVO.h"

#include "amf/KeyedDecoder.h"
#include "social/NeighborVO.h"

namespace tessaly {

const RecordFieldTable<NeighborBonusVisitVO>& NeighborBonusVisitVO::fields()
{
    using B = NeighborBonusVisitVO;
    // Built on the first call and shared by later ones. A new field needs both a member and an
    // entry here, or the decoding constructor will not fill it.
    static const RecordFieldTable<B> table = {
        recordField<B>("xp", &B::xp, ReadKind::Integer),
        recordField<B>("energy", &B::energy, ReadKind::Integer),
        recordField<B>("ingame_cur", &B::inGameCurrency, ReadKind::Integer),
        recordField<B>("rewarded_xp", &B::rewardedXP, ReadKind::Integer),
        recordField<B>("rewarded_energy", &B::rewardedEnergy, ReadKind::Integer),
        recordField<B>("rewarded_ingame", &B::rewardedInGameCurrency, ReadKind::Integer),
    };
    return table;
}

NeighborBonusVisitVO::NeighborBonusVisitVO(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
}

const RecordFieldTable<LoadMuseumVO>& LoadMuseumVO::fields()
{
    using L = LoadMuseumVO;
    static const RecordFieldTable<L> table = {
        recordField<L>("user", &L::neighborVO, ReadKind::Object),
        recordField<L>("museum_decorations", &L::museumDecorationsArray, ReadKind::Object),
        recordField<L>("decoration_definitions", &L::decorationDefinitionsArray, ReadKind::Object),
        recordField<L>("harvests", &L::harvestArray, ReadKind::Object),
        recordField<L>("neighbor_bonus_visit", &L::neighborBonusVisit, ReadKind::Object),
        recordField<L>("has_liked", &L::has_liked, ReadKind::Bool),
        recordField<L>("is_blitz_valid", &L::is_blitz_valid, ReadKind::Bool),
    };
    return table;
}

LoadMuseumVO::LoadMuseumVO(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
}

// The record is made from neighborVO on each call; nothing is cached here.
std::shared_ptr<NeighborVO> LoadMuseumVO::neighbor() const
{
    return singleRecordOf<NeighborVO>(neighborVO, "a visited neighbour");
}

std::shared_ptr<NeighborBonusVisitVO> LoadMuseumVO::bonus() const
{
    return singleRecordOf<NeighborBonusVisitVO>(neighborBonusVisit, "a visit reward");
}

} // namespace tessaly
