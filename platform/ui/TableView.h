/*
 * Declares a scrolling table and the two interfaces it talks to. The data source must supply row
 * counts and cells, while the delegate adds optional heights, headers and notices, all with
 * defaults. Both are held weakly, so whoever sets them must keep them alive. Rows are addressed by
 * section and row throughout: cells in use sit in a map keyed by that address, and spare cells in
 * a pool keyed by reuse identifier.
 */
#pragma once

#include "ui/ScrollView.h"
#include "ui/TableViewCell.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

struct IndexPath {
    int section = 0;
    int row = 0;

    // Takes the row first although the struct stores the section first: forRow(3, 1) gives { 1, 3
    // }, and forRow(3) lies in section 0.
    static IndexPath forRow(int row, int section = 0) { return { section, row }; }
    // Compares in member order, section before row, so { 0, 9 } sorts before { 1, 0 }. A map keyed
    // by path therefore runs from top to bottom, and swapping the two fields would change that
    // order.
    auto operator<=>(const IndexPath&) const = default;
};

class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // A plain list can leave this alone; the other two methods are pure and must be written.
    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int numberOfRowsInSection(TableView&, int section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath& path) = 0;
};

// Extends the scroll view's delegate, so one object can answer for both rows and scrolling.
class TableViewDelegate : public ScrollViewDelegate {
public:
    // Negative: the table's rowHeight.
    virtual double heightForRowAtIndexPath(TableView&, const IndexPath&) { return -1; }
    virtual void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) { }
    virtual void didSelectRowAtIndexPath(TableView&, const IndexPath&) { }
    virtual void didDeselectRowAtIndexPath(TableView&, const IndexPath&) { }
    // Negative: no header.
    virtual double heightForHeaderInSection(TableView&, int section) { return -1; }
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView&, int section) { return nullptr; }
};

enum class TableViewScrollPosition { None = 0, Top = 1, Middle = 2, Bottom = 3 };
enum class TableViewCellSeparatorStyle { None = 0, SingleLine = 1 };

// Rows stacked top to bottom in sections. Only the rows in sight have cells: rows scrolling out
// give their cell back to a pool per reuse identifier, and the data source takes them again with
// dequeueReusableCellWithIdentifier. Turned a quarter turn, the same table is a horizontal strip.
class TableView : public ScrollView {
public:
    TableView();
    explicit TableView(const Rect& frame);

    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource) { m_dataSource = std::move(dataSource); }
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

    double rowHeight() const { return m_rowHeight; }
    // Stores the value and does not itself ask for a new layout.
    void setRowHeight(double height) { m_rowHeight = height; }
    TableViewCellSeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style) { m_separatorStyle = style; }
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool on) { m_allowsSelection = on; }
    const std::shared_ptr<View>& backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<View> view);

    // Asks the data source again for counts and heights and rebuilds the visible cells.
    void reloadData();
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(std::string_view identifier);

    // Counts the stored sections without asking the data source, so a change there does not show
    // here by itself.
    int numberOfSections() const { return static_cast<int>(m_sections.size()); }
    int numberOfRowsInSection(int section) const;
    Rect rectForRowAtIndexPath(const IndexPath& path) const;
    std::optional<IndexPath> indexPathForRowAtPoint(Point p) const;
    // The cell of a visible row, or null.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& path);
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();

    void selectRowAtIndexPath(const IndexPath& path, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& path, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    void scrollToRowAtIndexPath(const IndexPath& path, TableViewScrollPosition position, bool animated);

    void layoutSubviews() override;
    void touchesEnded(const TouchList& touches) override;

private:
    struct Section {
        double headerY = 0;
        double headerHeight = 0;
        std::vector<double> rowY;
        std::vector<double> rowHeight;
    };
    bool valid(const IndexPath& path) const;
    void measure();
    void tile();
    void recycle(const std::shared_ptr<TableViewCell>& cell);

    std::weak_ptr<TableViewDataSource> m_dataSource;
    std::weak_ptr<TableViewDelegate> m_tableDelegate;
    double m_rowHeight = 44;
    TableViewCellSeparatorStyle m_separatorStyle = TableViewCellSeparatorStyle::SingleLine;
    bool m_allowsSelection = true;
    std::shared_ptr<View> m_backgroundView;
    std::vector<Section> m_sections;
    bool m_needsReload = true;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> m_visible;
    std::map<int, std::shared_ptr<View>> m_headers;
    // std::less<> allows a lookup by string_view, which is what dequeueReusableCellWithIdentifier
    // receives, without building a std::string first.
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>, std::less<>> m_pool;
    // Holds a path rather than a cell, so the selection does not depend on the row having a cell.
    std::optional<IndexPath> m_selected;
};

} // namespace tessaly
