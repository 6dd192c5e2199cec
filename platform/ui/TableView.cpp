/*
 * Shows a data source's rows and section headers in a scroll view, with cells only for rows in
 * sight. measure asks the source and delegate for counts and heights and keeps the resulting
 * positions in m_sections; the row lookups and tile work from these. The base class asks for
 * layout when the offset changes, and layoutSubviews then calls tile, which takes back cells that
 * left the view and asks the source for new ones. Cells taken back wait in m_pool by reuse
 * identifier for the source to dequeue.
 */
#include "ui/TableView.h"

#include <algorithm>
#include <cmath>

namespace tessaly {

TableView::TableView()
    : TableView(Rect {})
{
}

TableView::TableView(const Rect& frame)
    : ScrollView(frame)
{
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate)
{
    m_tableDelegate = delegate;
    // The base class gets the same object as its scroll delegate, so one delegate hears both kinds
    // of call.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
}

void TableView::setBackgroundView(std::shared_ptr<View> view)
{
    if (m_backgroundView)
        m_backgroundView->removeFromSuperview();
    m_backgroundView = std::move(view);
    if (m_backgroundView)
        insertSubview(m_backgroundView, 0);
    setNeedsLayout();
}

bool TableView::valid(const IndexPath& p) const
{
    return p.section >= 0 && p.section < numberOfSections() && p.row >= 0
        && static_cast<std::size_t>(p.row) < m_sections[static_cast<std::size_t>(p.section)].rowY.size();
}

int TableView::numberOfRowsInSection(int section) const
{
    if (section < 0 || section >= numberOfSections())
        return 0;
    return static_cast<int>(m_sections[static_cast<std::size_t>(section)].rowY.size());
}

void TableView::measure()
{
    m_sections.clear();
    auto source = m_dataSource.lock();
    auto delegate = m_tableDelegate.lock();
    double y = 0;
    if (source) {
        int sections = std::max(0, source->numberOfSectionsInTableView(*this));
        for (int s = 0; s < sections; ++s) {
            Section sec;
            sec.headerY = y;
            double header = delegate ? delegate->heightForHeaderInSection(*this, s) : -1;
            sec.headerHeight = header > 0 ? header : 0;
            y += sec.headerHeight;
            int rows = std::max(0, source->numberOfRowsInSection(*this, s));
            for (int r = 0; r < rows; ++r) {
                double h = delegate ? delegate->heightForRowAtIndexPath(*this, { s, r }) : -1;
                // A negative or NaN height falls back to m_rowHeight, and zero is kept. A header
                // of 20 and two rows of 44 give rowY 20 and 64 and a content height of 108.
                if (!(h >= 0))
                    h = m_rowHeight;
                sec.rowY.push_back(y);
                sec.rowHeight.push_back(h);
                y += h;
            }
            m_sections.push_back(std::move(sec));
        }
    }
    setContentSize({ bounds().width(), y });
    m_needsReload = false;
}

void TableView::recycle(const std::shared_ptr<TableViewCell>& cell)
{
    cell->removeFromSuperview();
    if (!cell->reuseIdentifier().empty())
        m_pool[cell->reuseIdentifier()].push_back(cell);
}

void TableView::reloadData()
{
    for (auto& [path, cell] : m_visible)
        recycle(cell);
    m_visible.clear();
    for (auto& [section, header] : m_headers)
        header->removeFromSuperview();
    m_headers.clear();
    measure();
    // The selection is kept by position, so after a reload it stays on the same section and row,
    // whatever data is now there.
    if (m_selected && !valid(*m_selected))
        m_selected.reset();
    setNeedsLayout();
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(std::string_view identifier)
{
    auto it = m_pool.find(identifier);
    if (it == m_pool.end() || it->second.empty())
        return nullptr;
    auto cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& p) const
{
    if (!valid(p))
        return {};
    const Section& s = m_sections[static_cast<std::size_t>(p.section)];
    return { 0, s.rowY[static_cast<std::size_t>(p.row)], bounds().width(),
        s.rowHeight[static_cast<std::size_t>(p.row)] };
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) const
{
    for (std::size_t s = 0; s < m_sections.size(); ++s) {
        const Section& sec = m_sections[s];
        // Finds the first row starting below the point; the row before it is the candidate. With
        // rows of 44 at 20 and 64, y 70 gives row 1, while y 10 lies in the header and gives none.
        // The height test below turns away points past the last row.
        auto it = std::upper_bound(sec.rowY.begin(), sec.rowY.end(), p.y);
        if (it == sec.rowY.begin())
            continue;
        std::size_t r = static_cast<std::size_t>(it - sec.rowY.begin()) - 1;
        if (p.y < sec.rowY[r] + sec.rowHeight[r])
            return IndexPath { static_cast<int>(s), static_cast<int>(r) };
    }
    return std::nullopt;
}

void TableView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    if (m_needsReload)
        measure();
    // The bounds origin moves with the offset, so taking the bounds as frame keeps the background
    // still on the screen.
    if (m_backgroundView)
        m_backgroundView->setFrame(bounds());
    tile();
}

void TableView::tile()
{
    Rect visible = bounds();
    auto source = m_dataSource.lock();
    auto delegate = m_tableDelegate.lock();
    double width = visible.width();
    if (contentSize().width != width)
        setContentSize({ width, contentSize().height });

    // Rows out of sight give their cells back first, so that the new rows can reuse them.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        Rect r = rectForRowAtIndexPath(it->first);
        if (!valid(it->first) || !r.intersects(visible)) {
            recycle(it->second);
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    if (!source)
        return;
    for (std::size_t s = 0; s < m_sections.size(); ++s) {
        const Section& sec = m_sections[s];
        int section = static_cast<int>(s);
        // A header is made when it first comes into sight and then stays until reloadData; it is
        // not recycled as cells are.
        if (sec.headerHeight > 0 && delegate && !m_headers.count(section)) {
            Rect hr { 0, sec.headerY, width, sec.headerHeight };
            if (hr.intersects(visible))
                if (auto header = delegate->viewForHeaderInSection(*this, section)) {
                    header->setFrame(hr);
                    addSubview(header);
                    m_headers[section] = header;
                }
        }
        // Starts at the last row beginning at or above the top edge instead of walking all rows:
        // with rows of 44 from 0 and the top at 100, that is row 2, at 88.
        auto first = std::upper_bound(sec.rowY.begin(), sec.rowY.end(), visible.minY());
        std::size_t r = first == sec.rowY.begin() ? 0 : static_cast<std::size_t>(first - sec.rowY.begin()) - 1;
        for (; r < sec.rowY.size() && sec.rowY[r] < visible.maxY(); ++r) {
            IndexPath path { section, static_cast<int>(r) };
            Rect rowRect { 0, sec.rowY[r], width, sec.rowHeight[r] };
            // For a section wholly above the view the search still yields its last row, which is
            // skipped here.
            if (!rowRect.intersects(visible))
                continue;
            if (auto it = m_visible.find(path); it != m_visible.end()) {
                it->second->setFrame(rowRect);
                continue;
            }
            auto cell = source->cellForRowAtIndexPath(*this, path);
            if (!cell)
                continue;
            cell->setFrame(rowRect);
            // A reused cell may carry another row's state, so the selection is set from
            // m_selected.
            cell->setSelected(m_selected == path);
            if (delegate)
                delegate->willDisplayCell(*this, *cell, path);
            // Index 0, or 1 above the background, puts cells beneath the headers, which are added
            // on top.
            insertSubview(cell, m_backgroundView ? 1 : 0);
            m_visible[path] = cell;
        }
    }
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& path)
{
    // Runs pending layout first, so that the answer matches the current rows; a row out of sight
    // gives null.
    layoutIfNeeded();
    auto it = m_visible.find(path);
    return it == m_visible.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells()
{
    layoutIfNeeded();
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (auto& [path, cell] : m_visible)
        cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows()
{
    layoutIfNeeded();
    std::vector<IndexPath> paths;
    for (auto& [path, cell] : m_visible)
        paths.push_back(path);
    return paths;
}

void TableView::scrollToRowAtIndexPath(const IndexPath& path, TableViewScrollPosition position, bool animated)
{
    if (m_needsReload)
        measure();
    if (!valid(path))
        return;
    Rect r = rectForRowAtIndexPath(path);
    Rect b = bounds();
    double y = b.y();
    switch (position) {
    // Moves no further than needed: a view 100 high at 0 goes to 60 for a row from 120 to 160.
    case TableViewScrollPosition::None:
        if (r.minY() < b.minY())
            y = r.minY();
        else if (r.maxY() > b.maxY())
            y = r.maxY() - b.height();
        break;
    case TableViewScrollPosition::Top: y = r.minY(); break;
    case TableViewScrollPosition::Middle: y = r.midY() - b.height() / 2; break;
    case TableViewScrollPosition::Bottom: y = r.maxY() - b.height(); break;
    }
    y = std::clamp(y, 0.0, maximumContentOffset().y);
    setContentOffset({ b.x(), y }, animated);
}

void TableView::selectRowAtIndexPath(const IndexPath& path, bool animated, TableViewScrollPosition position)
{
    if (m_needsReload)
        measure();
    if (!valid(path))
        return;
    // Only cells in sight are changed here; tile sets the state of others when they appear. The
    // delegate is not told, as only a touch reports a selection.
    if (m_selected && *m_selected != path)
        if (auto it = m_visible.find(*m_selected); it != m_visible.end())
            it->second->setSelected(false, animated);
    m_selected = path;
    if (auto it = m_visible.find(path); it != m_visible.end())
        it->second->setSelected(true, animated);
    // None means no scrolling here, whereas scrollToRowAtIndexPath takes it as the least movement.
    if (position != TableViewScrollPosition::None)
        scrollToRowAtIndexPath(path, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& path, bool animated)
{
    if (m_selected != path)
        return;
    m_selected.reset();
    if (auto it = m_visible.find(path); it != m_visible.end())
        it->second->setSelected(false, animated);
}

void TableView::touchesEnded(const TouchList& touches)
{
    if (touches.empty() || !m_allowsSelection || isDragging())
        return;
    auto path = indexPathForRowAtPoint(touches.front()->locationInView(this));
    if (!path)
        return;
    // Selected before the delegate hears of it, so that the delegate can deselect the row in its
    // callback.
    selectRowAtIndexPath(*path, false, TableViewScrollPosition::None);
    if (auto d = m_tableDelegate.lock())
        d->didSelectRowAtIndexPath(*this, *path);
}

} // namespace tessaly
