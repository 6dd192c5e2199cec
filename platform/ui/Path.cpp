/*
 * Records a shape as a list of move, line, curve and close elements, then answers geometric
 * questions about it. The add methods build rectangles, ellipses, rounded rectangles and arcs out
 * of the four basic calls. Bounds, hit tests, length and position along the path all work on the
 * polylines from flatten, which are computed anew on each call, so their results are approximate
 * where the path has curves.
 */
#include "ui/Path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessaly {

void Path::moveTo(Point p)
{
    m_elements.push_back({ Op::Move, { p, {}, {} } });
    m_subpathStart = p;
}

void Path::lineTo(Point p)
{
    // On an empty path a line has no start, so its end opens the first sub-path and no segment is
    // recorded.
    if (!hasCurrentPoint()) {
        moveTo(p);
        return;
    }
    m_elements.push_back({ Op::Line, { p, {}, {} } });
}

void Path::curveTo(Point c1, Point c2, Point end)
{
    if (!hasCurrentPoint())
        moveTo(c1);
    m_elements.push_back({ Op::Curve, { c1, c2, end } });
}

void Path::close()
{
    if (hasCurrentPoint())
        m_elements.push_back({ Op::Close, {} });
}

bool Path::hasCurrentPoint() const
{
    // Stays true after a close, when the current point is back at the start of the sub-path.
    return !m_elements.empty();
}

Point Path::currentPoint() const
{
    if (m_elements.empty())
        return {};
    const Element& e = m_elements.back();
    switch (e.op) {
    case Op::Move:
    case Op::Line: return e.points[0];
    case Op::Curve: return e.points[2];
    case Op::Close: return m_subpathStart;
    }
    return {};
}

void Path::addRect(const Rect& r)
{
    moveTo({ r.minX(), r.minY() });
    lineTo({ r.maxX(), r.minY() });
    lineTo({ r.maxX(), r.maxY() });
    lineTo({ r.minX(), r.maxY() });
    close();
}

void Path::addEllipseInRect(const Rect& r)
{
    // Four quarter curves with the usual control distance.
    constexpr double k = 0.5522847498307936;
    double cx = r.midX(), cy = r.midY(), rx = r.width() / 2, ry = r.height() / 2;
    moveTo({ cx + rx, cy });
    // Centred on 0,0 with both radii 10, this quarter leaves (10, 0), uses controls (10, 5.52) and
    // (5.52, 10), and ends at (0, 10).
    curveTo({ cx + rx, cy + k * ry }, { cx + k * rx, cy + ry }, { cx, cy + ry });
    curveTo({ cx - k * rx, cy + ry }, { cx - rx, cy + k * ry }, { cx - rx, cy });
    curveTo({ cx - rx, cy - k * ry }, { cx - k * rx, cy - ry }, { cx, cy - ry });
    curveTo({ cx + k * rx, cy - ry }, { cx + rx, cy - k * ry }, { cx + rx, cy });
    close();
}

void Path::addRoundedRect(const Rect& r, double radius)
{
    // Half the shorter side is the limit, so neighbouring corners can't overlap: radius 30 on a
    // 100 x 20 rectangle becomes 10.
    radius = std::min({ radius, r.width() / 2, r.height() / 2 });
    if (radius <= 0) {
        addRect(r);
        return;
    }
    constexpr double pi = std::numbers::pi;
    // Only the corners follow; the straight edges come from the line addArc draws to the start of
    // its arc.
    moveTo({ r.minX() + radius, r.minY() });
    addArc({ r.maxX() - radius, r.minY() + radius }, radius, -pi / 2, 0, true);
    addArc({ r.maxX() - radius, r.maxY() - radius }, radius, 0, pi / 2, true);
    addArc({ r.minX() + radius, r.maxY() - radius }, radius, pi / 2, pi, true);
    addArc({ r.minX() + radius, r.minY() + radius }, radius, pi, 3 * pi / 2, true);
    close();
}

void Path::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise)
{
    constexpr double twoPi = 2 * std::numbers::pi;
    double sweep = endAngle - startAngle;
    if (clockwise) {
        // Turns a sweep of the wrong sign round to the requested direction: clockwise from 3π/2 to
        // 0 is first -3π/2, then π/2. More than a full turn is cut to one.
        while (sweep < 0)
            sweep += twoPi;
        sweep = std::min(sweep, twoPi);
    } else {
        while (sweep > 0)
            sweep -= twoPi;
        sweep = std::max(sweep, -twoPi);
    }
    Point start { center.x + radius * std::cos(startAngle), center.y + radius * std::sin(startAngle) };
    if (hasCurrentPoint())
        lineTo(start);
    else
        moveTo(start);
    // One curve covers at most a quarter turn. Subtracting 1e-9 stops rounding error from
    // splitting an exact quarter in two; a zero sweep still gives one piece.
    int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    double step = sweep / pieces;
    // Control point distance as a fraction of the radius, about 0.5523 for a quarter turn. It has
    // the sign of step, so the formulas below serve both directions.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    double a0 = startAngle;
    for (int i = 0; i < pieces; ++i) {
        double a1 = a0 + step;
        Point p0 { center.x + radius * std::cos(a0), center.y + radius * std::sin(a0) };
        Point p1 { center.x + radius * std::cos(a1), center.y + radius * std::sin(a1) };
        Point c1 { p0.x - k * radius * std::sin(a0), p0.y + k * radius * std::cos(a0) };
        Point c2 { p1.x + k * radius * std::sin(a1), p1.y - k * radius * std::cos(a1) };
        curveTo(c1, c2, p1);
        a0 = a1;
    }
}

std::vector<std::vector<Point>> Path::flatten(int segmentsPerCurve) const
{
    std::vector<std::vector<Point>> out;
    Point current, start;
    for (const Element& e : m_elements) {
        switch (e.op) {
        case Op::Move:
            out.push_back({ e.points[0] });
            current = start = e.points[0];
            break;
        case Op::Line:
            if (out.empty())
                out.push_back({ current });
            out.back().push_back(e.points[0]);
            current = e.points[0];
            break;
        case Op::Curve: {
            if (out.empty())
                out.push_back({ current });
            Point p0 = current, p1 = e.points[0], p2 = e.points[1], p3 = e.points[2];
            // Starts at 1 because p0 already ends the polyline; at the last step t is 1, which
            // lands on p3.
            for (int i = 1; i <= segmentsPerCurve; ++i) {
                double t = static_cast<double>(i) / segmentsPerCurve, u = 1 - t;
                out.back().push_back(p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t));
            }
            current = p3;
            break;
        }
        case Op::Close:
            // Skipped when the outline already ends at its start, to avoid a zero-length segment.
            if (!out.empty() && !(out.back().back() == start))
                out.back().push_back(start);
            current = start;
            break;
        }
    }
    return out;
}

Rect Path::boundingBox() const
{
    Rect box;
    bool first = true;
    for (const auto& poly : flatten()) {
        for (Point p : poly) {
            Rect r { p.x, p.y, 0, 0 };
            // The first point replaces the initial box; merging with it would count that box as
            // part of the shape.
            if (first) {
                box = r;
                first = false;
            } else {
                double x0 = std::min(box.minX(), p.x), y0 = std::min(box.minY(), p.y);
                box = { x0, y0, std::max(box.maxX(), p.x) - x0, std::max(box.maxY(), p.y) - y0 };
            }
        }
    }
    return box;
}

bool Path::contains(Point p) const
{
    int winding = 0;
    for (const auto& poly : flatten()) {
        if (poly.size() < 2)
            continue;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            // The modulo joins the last point to the first, so an open outline is tested as if it
            // were closed.
            Point a = poly[i], b = poly[(i + 1) % poly.size()];
            // Counts edges that cross the horizontal ray from p towards +x, up or down by sign.
            // One end is compared with <= and the other with >, so a vertex level with p is not
            // counted twice. For (5, 5) in a 10 x 10 square at the origin only the right edge
            // counts, giving 1.
            if (a.y <= p.y) {
                if (b.y > p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) > 0)
                    ++winding;
            } else if (b.y <= p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) < 0) {
                --winding;
            }
        }
    }
    return winding != 0;
}

double Path::length() const
{
    double total = 0;
    // Gaps between sub-paths add nothing, since each polyline is measured by itself.
    for (const auto& poly : flatten())
        for (std::size_t i = 1; i < poly.size(); ++i)
            total += std::hypot(poly[i].x - poly[i - 1].x, poly[i].y - poly[i - 1].y);
    return total;
}

Point Path::pointAtFraction(double fraction) const
{
    auto polys = flatten();
    if (polys.empty())
        return {};
    double total = length();
    double target = std::clamp(fraction, 0.0, 1.0) * total;
    Point last = polys.front().front();
    for (const auto& poly : polys) {
        // Spends target segment by segment. With segments of 30 and 10 and fraction 0.9, target is
        // 36; the first leaves 6, so the point lies 0.6 along the second.
        for (std::size_t i = 1; i < poly.size(); ++i) {
            double seg = std::hypot(poly[i].x - poly[i - 1].x, poly[i].y - poly[i - 1].y);
            if (seg > 0 && target <= seg) {
                double t = target / seg;
                return poly[i - 1] + (poly[i] - poly[i - 1]) * t;
            }
            target -= seg;
            last = poly[i];
        }
    }
    // Reached when no segment has any length, or when rounding leaves a little of target over.
    return last;
}

} // namespace tessaly
