#pragma once

namespace tessaly {

class Label;

// The smallest text a player can read on the screen. A label is drawn at its font's size, or less
// where a one-line label shrinks to fit its width, but never under `minimumScreenPixels` of the
// screen's pixels at the scale it is shown: 0, no floor, unless the application sets one (the
// small phone, whose scene is shown at 0.42 of its points).
class ReadableText {
public:
    static void setMinimumScreenPixels(double pixels);
    static double minimumScreenPixels();
    // The size `label`'s text is drawn at, in the label's own points.
    static double drawnFontSize(const Label& label);
};

} // namespace tessaly
