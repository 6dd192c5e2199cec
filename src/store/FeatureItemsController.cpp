#include "store/FeatureItemsController.h"

#include <utility>

namespace tessaly {

FeatureItemsController::FeatureItemsController(NewsPaperStripContext context)
    : m_context(std::move(context))
{
}

} // namespace tessaly
