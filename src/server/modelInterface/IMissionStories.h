#pragma once

#include <memory>
#include <vector>

namespace tessaly {

class StoryVO;

// What the game model reads of the mission model ("HOGModel") to find the next mission to
// unlock: the chapters in reply order.
class IMissionStories {
public:
    virtual ~IMissionStories() = default;
    virtual std::vector<std::shared_ptr<StoryVO>> _stories() const = 0;
};

} // namespace tessaly
