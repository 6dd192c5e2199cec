/*
 * Works out rectangle overlaps, unions and whole-number bounds, and builds, joins, inverts and
 * splits affine transforms. Edges are read through minX to maxY, so a negative width or height
 * still gives them in order. Nothing here changes its operands; results are new values.
 */
#include "ui/Geometry.h"

#include <algorithm>

namespace tessaly {

Rect Rect::intersection(const Rect& o) const
{
    double x0 = std::max(minX(), o.minX());
    double y0 = std::max(minY(), o.minY());
    double x1 = std::min(maxX(), o.maxX());
    double y1 = std::min(maxY(), o.maxY());
    // Rectangles that only touch count as apart: x from 0 to 10 and from 10 to 15 gives x1 = x0 =
    // 10, so the result is the zero rectangle at the origin.
    if (x1 <= x0 || y1 <= y0)
        return {};
    return { x0, y0, x1 - x0, y1 - y0 };
}

Rect Rect::unionWith(const Rect& o) const
{
    // An empty side is left out, as its origin would otherwise stretch the union.
    if (isEmpty())
        return o;
    if (o.isEmpty())
        return *this;
    double x0 = std::min(minX(), o.minX());
    double y0 = std::min(minY(), o.minY());
    return { x0, y0, std::max(maxX(), o.maxX()) - x0, std::max(maxY(), o.maxY()) - y0 };
}

Rect Rect::integral() const
{
    double x0 = std::floor(minX()), y0 = std::floor(minY());
    return { x0, y0, std::ceil(maxX()) - x0, std::ceil(maxY()) - y0 };
}

AffineTransform AffineTransform::rotation(double radians)
{
    double s = std::sin(radians), c = std::cos(radians);
    // Snap the quarter turns so that a rotated strip keeps exact coordinates.
    if (std::fabs(s) < 1e-12)
        s = 0;
    if (std::fabs(c) < 1e-12)
        c = 0;
    return { c, s, -s, c, 0, 0 };
}

AffineTransform AffineTransform::concat(const AffineTransform& t1, const AffineTransform& t2)
{
    return {
        t1.a * t2.a + t1.b * t2.c,
        t1.a * t2.b + t1.b * t2.d,
        t1.c * t2.a + t1.d * t2.c,
        t1.c * t2.b + t1.d * t2.d,
        t1.tx * t2.a + t1.ty * t2.c + t2.tx,
        t1.tx * t2.b + t1.ty * t2.d + t2.ty,
    };
}

AffineTransform AffineTransform::inverted() const
{
    double det = determinant();
    if (det == 0 || !std::isfinite(det))
        return {};
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The new translation is the old one negated and run through the inverse: scale 2 with tx 10
    // gives ia 0.5 and tx -5.
    return { ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty) };
}

Rect AffineTransform::apply(const Rect& r) const
{
    Point p[4] = { apply(Point { r.minX(), r.minY() }), apply(Point { r.maxX(), r.minY() }),
        apply(Point { r.minX(), r.maxY() }), apply(Point { r.maxX(), r.maxY() }) };
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Point& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return { x0, y0, x1 - x0, y1 - y0 };
}

double AffineTransform::scaleY() const
{
    double sx = scaleX();
    // Dividing the determinant keeps the sign of a mirroring: scale(2, -3) gives -6 / 2 = -3,
    // where a plain length would give 3.
    return sx == 0 ? std::hypot(c, d) : determinant() / sx;
}

AffineTransform AffineTransform::compose(double sx, double sy, double angle, double tx, double ty)
{
    AffineTransform t = concat(scale(sx, sy), rotation(angle));
    // Neither factor has a translation, so tx and ty can be set afterwards and are not themselves
    // scaled or turned.
    t.tx = tx;
    t.ty = ty;
    return t;
}

} // namespace tessaly
