#pragma once

#include "store/NewsPaperStripContext.h"
#include "ui/ViewController.h"

namespace tessaly {

// The newspaper's strip of featured items.
class FeatureItemsController : public ViewController {
public:
    explicit FeatureItemsController(NewsPaperStripContext context);

    const NewsPaperStripContext& context() const { return m_context; }

private:
    NewsPaperStripContext m_context;
};

} // namespace tessaly
