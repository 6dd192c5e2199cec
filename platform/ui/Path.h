#pragma once

#include "ui/Geometry.h"

#include <vector>

namespace tessaly {

// A drawing path: moves, lines and cubic curves (arcs and ellipses become curves when added).
// Used to fill and stroke shapes, to hit-test a shape, and as the track of key-frame animations.
class Path {
public:
    enum class Op { Move, Line, Curve, Close };
    struct Element {
        Op op;
        Point points[3]; // Move/Line: [0]; Curve: control 1, control 2, end
    };

    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point c1, Point c2, Point end);
    void close();
    void addRect(const Rect& r);
    void addEllipseInRect(const Rect& r);
    void addRoundedRect(const Rect& r, double radius);
    // Angles in radians from the +x axis; positive angles turn clockwise on screen (y down).
    // `clockwise` sweeps with growing angles. Joins the current point with a line, as the device does.
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);

    static Path ellipseInRect(const Rect& r)
    {
        Path p;
        p.addEllipseInRect(r);
        return p;
    }

    bool isEmpty() const { return m_elements.empty(); }
    const std::vector<Element>& elements() const { return m_elements; }
    Rect boundingBox() const;

    // Non-zero winding rule over the flattened outline.
    bool contains(Point p) const;

    // The outline as polylines (one per sub-path); curves split into `segmentsPerCurve` lines.
    std::vector<std::vector<Point>> flatten(int segmentsPerCurve = 16) const;
    // Total length of the flattened outline and the point at a fraction of it (paced motion).
    double length() const;
    Point pointAtFraction(double fraction) const;

private:
    Point currentPoint() const;
    bool hasCurrentPoint() const;
    std::vector<Element> m_elements;
    Point m_subpathStart;
};

} // namespace tessaly
