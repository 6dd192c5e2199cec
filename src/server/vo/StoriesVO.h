#pragma once

#include "server/vo/RecordFields.h"

#include <memory>
#include <vector>

namespace tessaly {

class CrystalStoryVO;
class FeaturedStoryVO;
class KeyedDecoder;
class StoryVO;

// The stories reply ("dataVO" of "stories.get_stories"): chapters and the two kinds of chapter
// offers. A missing key leaves its list nil (null).
class StoriesVO : public Record {
public:
    StoriesVO() = default;
    explicit StoriesVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<StoriesVO>& fields();

    std::vector<std::shared_ptr<StoryVO>> storyRecords() const;
    std::vector<std::shared_ptr<FeaturedStoryVO>> featuredRecords() const;
    std::vector<std::shared_ptr<CrystalStoryVO>> crystalRecords() const;

    Value storiesArray;
    Value m_featuredStoriesArray;
    Value m_crystalStoriesArray;
};

} // namespace tessaly
