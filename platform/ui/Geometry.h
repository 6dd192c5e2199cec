#pragma once

#include <cmath>

namespace tessaly {

// Points, sizes and rectangles in points (a point is one pixel at screen scale 1). The y axis points
// down, as on the device's screens.

struct Point {
    double x = 0;
    double y = 0;

    bool operator==(const Point&) const = default;
    Point operator+(Point o) const { return { x + o.x, y + o.y }; }
    Point operator-(Point o) const { return { x - o.x, y - o.y }; }
    Point operator*(double s) const { return { x * s, y * s }; }
};

struct Size {
    double width = 0;
    double height = 0;

    bool operator==(const Size&) const = default;
    bool isEmpty() const { return width <= 0 || height <= 0; }
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(double x, double y, double w, double h)
        : origin { x, y }
        , size { w, h }
    {
    }
    Rect(Point o, Size s)
        : origin(o)
        , size(s)
    {
    }

    bool operator==(const Rect&) const = default;

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    double minX() const { return std::fmin(origin.x, origin.x + size.width); }
    double minY() const { return std::fmin(origin.y, origin.y + size.height); }
    double maxX() const { return std::fmax(origin.x, origin.x + size.width); }
    double maxY() const { return std::fmax(origin.y, origin.y + size.height); }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    Point center() const { return { midX(), midY() }; }
    bool isEmpty() const { return size.isEmpty(); }

    // Half-open on the far edges, as the device's hit tests are.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    bool intersects(const Rect& o) const
    {
        return !isEmpty() && !o.isEmpty() && minX() < o.maxX() && o.minX() < maxX() && minY() < o.maxY()
            && o.minY() < maxY();
    }
    Rect intersection(const Rect& o) const;
    Rect unionWith(const Rect& o) const;
    Rect insetBy(double dx, double dy) const
    {
        return { minX() + dx, minY() + dy, width() - 2 * dx, height() - 2 * dy };
    }
    Rect offsetBy(double dx, double dy) const { return { origin.x + dx, origin.y + dy, size.width, size.height }; }
    // Smallest rectangle with whole-number edges that holds this one.
    Rect integral() const;
};

// A 2-D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty (the device's layout of the six
// numbers). Concatenation follows the device's order: concat(t1, t2) applies t1 first, then t2.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    bool operator==(const AffineTransform&) const = default;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double x, double y) { return { 1, 0, 0, 1, x, y }; }
    static AffineTransform scale(double sx, double sy) { return { sx, 0, 0, sy, 0, 0 }; }
    // Positive angles turn clockwise on screen (y down).
    static AffineTransform rotation(double radians);

    bool isIdentity() const { return *this == AffineTransform {}; }
    // The later transforms apply after this one: t.translated(...) == concat(translation, t).
    AffineTransform translated(double x, double y) const { return concat(translation(x, y), *this); }
    AffineTransform scaled(double sx, double sy) const { return concat(scale(sx, sy), *this); }
    AffineTransform rotated(double radians) const { return concat(rotation(radians), *this); }
    AffineTransform inverted() const; // the identity when not invertible
    double determinant() const { return a * d - b * c; }

    Point apply(Point p) const { return { a * p.x + c * p.y + tx, b * p.x + d * p.y + ty }; }
    // Without the translation part: for vectors such as a pan's translation.
    Point applyToVector(Point v) const { return { a * v.x + c * v.y, b * v.x + d * v.y }; }
    // Bounding box of the transformed rectangle.
    Rect apply(const Rect& r) const;

    static AffineTransform concat(const AffineTransform& first, const AffineTransform& second);

    // Rotation angle and scales, for animating a transform smoothly (no skew is kept).
    double rotationAngle() const { return std::atan2(b, a); }
    double scaleX() const { return std::hypot(a, b); }
    double scaleY() const;
    static AffineTransform compose(double sx, double sy, double angle, double tx, double ty);
};

} // namespace tessaly
