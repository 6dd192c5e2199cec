#include "shell/IQuestArrows.h"

#include <utility>

namespace tessaly {

namespace {

std::weak_ptr<IQuestArrows>& questArrowsSlot()
{
    static std::weak_ptr<IQuestArrows> slot;
    return slot;
}

} // namespace

std::shared_ptr<IQuestArrows> IQuestArrows::installed()
{
    return questArrowsSlot().lock();
}

std::shared_ptr<IQuestArrows> IQuestArrows::install(std::weak_ptr<IQuestArrows> arrows)
{
    std::swap(questArrowsSlot(), arrows);
    return arrows.lock();
}

} // namespace tessaly
