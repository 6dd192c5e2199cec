#pragma once

#include "foundation/NotificationCenter.h"
#include "shell/basegrid/BaseTableView.h"
#include "store/NewsPaperStripContext.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class DecorationVO;
class FeatureTile;
class ImageView;
class MissionVO;

// One row of the featured strip: the item's definition, its sort key and type, and its card,
// made when the row first shows.
struct FeaturedRow {
    std::shared_ptr<MissionVO> mission; // type "1"
    std::shared_ptr<DecorationVO> decoration; // type "2"
    int priority = 0;
    std::string itemType;
    std::shared_ptr<FeatureTile> tile;
};

// The turned table of the featured strip: one card per row, made on first show and filled on
// the next turn of the run loop so the table finishes laying out first.
class FeaturedItemsStrip : public BaseTableView {
public:
    static constexpr double kPadRowHeight = 154;
    static constexpr double kPhoneRowHeight = 250;

    FeaturedItemsStrip(bool isPad, std::weak_ptr<ViewManager> views)
        : m_isPad(isPad)
        , m_views(std::move(views))
    {
    }
    const std::weak_ptr<ViewManager>& views() const { return m_views; }

    std::vector<FeaturedRow>& rows() { return m_rows; }
    const std::vector<FeaturedRow>& rows() const { return m_rows; }

    int numberOfRowsInSection(TableView&, int section) override;
    double heightForRowAtIndexPath(TableView&, const IndexPath& path) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void willDisplayCell(TableView&, TableViewCell&, const IndexPath& path) override;

private:
    FeaturedRow* rowAt(const IndexPath& path);

    bool m_isPad;
    std::weak_ptr<ViewManager> m_views;
    std::vector<FeaturedRow> m_rows;
};

// The newspaper's strip of featured items, rebuilt from the newspaper manager's featured items
// on every "UPDATE_FEATUREITEMS" while it lives, sorted by priority.
class FeatureItemsController : public ViewController {
public:
    static constexpr const char* kLayoutName = "FeaturedItemsView";
    static constexpr const char* kBackgroundImage = "bg_featureditems.png";
    static constexpr double kTableX = 5;
    static constexpr double kTableY = -40;

    explicit FeatureItemsController(NewsPaperStripContext context);
    ~FeatureItemsController() override;

    // Rebuilds the rows from the manager's featured items; every item gets a fresh card.
    void resetTableView();

    const NewsPaperStripContext& context() const { return m_context; }
    const std::shared_ptr<FeaturedItemsStrip>& strip() const { return m_strip; }
    const std::vector<FeaturedRow>& rows() const { return m_strip->rows(); }
    // The row's card, made and filled when it is not yet (scripts and tests reach cards this way).
    std::shared_ptr<FeatureTile> tileAt(std::size_t row);

    std::shared_ptr<ImageView> backgroundImage;

protected:
    void viewDidLoad() override;

private:
    NewsPaperStripContext m_context;
    std::shared_ptr<FeaturedItemsStrip> m_strip;
    ObserverToken m_updateObserver;
};

} // namespace tessaly
