#pragma once

#include "ui/Geometry.h"

namespace tessaly {

// The device screen the program draws for: its size in points and how many pixels make a point.
// The window layer chooses it at start (a tablet 1024x768 at scale 1 by default).
class Screen {
public:
    static Screen& main();

    Rect bounds() const { return { 0, 0, m_size.width, m_size.height }; }
    double scale() const { return m_scale; }
    // Pixels of the whole screen.
    int pixelWidth() const;
    int pixelHeight() const;

    void configure(Size points, double scale);

private:
    Size m_size { 1024, 768 };
    double m_scale = 1;
};

} // namespace tessaly
