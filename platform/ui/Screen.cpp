/*
 * Keeps one shared screen and turns its size in points into whole pixels.
 */
#include "ui/Screen.h"

#include <cmath>

namespace tessaly {

Screen& Screen::main()
{
    static Screen screen;
    return screen;
}

int Screen::pixelWidth() const
{
    return static_cast<int>(std::lround(m_size.width * m_scale));
}

int Screen::pixelHeight() const
{
    return static_cast<int>(std::lround(m_size.height * m_scale));
}

void Screen::configure(Size points, double scale)
{
    // Non-positive sizes or scales are ignored, leaving the old value in force.
    if (points.width > 0 && points.height > 0)
        m_size = points;
    if (scale > 0)
        m_scale = scale;
}

} // namespace tessaly
