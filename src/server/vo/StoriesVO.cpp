/*
 * Takes the three lists of the stories reply as plain values and turns them into typed records
 * only on request. The constructor fills the values through the field table, and each accessor
 * then reads one of them.
 */
#include "server/vo/StoriesVO.h"

#include "amf/KeyedDecoder.h"
#include "server/vo/CrystalStoryVO.h"
#include "server/vo/FeaturedStoryVO.h"
#include "server/vo/StoryVO.h"

namespace tessaly {

const RecordFieldTable<StoriesVO>& StoriesVO::fields()
{
    using S = StoriesVO;
    static const RecordFieldTable<S> table = {
        recordField<S>("stories", &S::storiesArray, ReadKind::Object),
        recordField<S>("featured_stories", &S::m_featuredStoriesArray, ReadKind::Object),
        recordField<S>("crystal_stories", &S::m_crystalStoriesArray, ReadKind::Object),
    };
    return table;
}

StoriesVO::StoriesVO(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
}

// The vector is built anew on each call, so adding or removing entries in it leaves storiesArray
// unchanged.
std::vector<std::shared_ptr<StoryVO>> StoriesVO::storyRecords() const
{
    return recordsOf<StoryVO>(storiesArray);
}
std::vector<std::shared_ptr<FeaturedStoryVO>> StoriesVO::featuredRecords() const
{
    return recordsOf<FeaturedStoryVO>(m_featuredStoriesArray);
}
std::vector<std::shared_ptr<CrystalStoryVO>> StoriesVO::crystalRecords() const
{
    return recordsOf<CrystalStoryVO>(m_crystalStoriesArray);
}

} // namespace tessaly
