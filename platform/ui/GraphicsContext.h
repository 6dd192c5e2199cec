#pragma once

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Geometry.h"
#include "ui/Path.h"

#include <string_view>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace tessaly {

class Image;

enum class BlendMode {
    Normal,
    Clear,
    Copy,
    SourceIn,
    SourceOut,
    SourceAtop,
    DestinationOver,
    DestinationIn,
    DestinationOut,
    Multiply,
    Screen
};
enum class TextDrawingMode { Fill, Stroke, FillStroke };

// How a run of text is laid out and painted.
struct TextStyle {
    Font font;
    TextAlignment alignment = TextAlignment::Left;
    int numberOfLines = 1; // 0: as many as fit
    LineBreakMode lineBreak = LineBreakMode::TailTruncation;
    Color color = Color::black();
    TextDrawingMode mode = TextDrawingMode::Fill;
    Color strokeColor = Color::black();
    double strokeWidth = 1;
    Color shadowColor; // clear: no shadow
    Point shadowOffset { 0, -1 };
    bool centerVertically = true; // as a label places its text; false: from the top
    double minimumFontSize = 0; // >0 (one line): shrink the font down to this to fit the width
};

// Where views draw their content: a canvas in points over a cairo context. A context made for a
// view's content cache creates its pixels only when something is drawn, so a view that draws
// nothing costs nothing.
class GraphicsContext {
public:
    // Borrows a cairo context whose user space is in points.
    GraphicsContext(cairo_t* cr, Size size);
    // A lazily created transparent canvas of `size` points at `scale` pixels per point.
    GraphicsContext(Size size, double scale);
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    Size size() const { return m_size; }
    Rect bounds() const { return { 0, 0, m_size.width, m_size.height }; }

    void save();
    void restore();
    void translate(double x, double y);
    void scale(double sx, double sy);
    void rotate(double radians);
    void concat(const AffineTransform& t);
    void clip(const Rect& r);
    void clip(const Path& p);

    void setFillColor(const Color& c) { m_fill = c; }
    void setStrokeColor(const Color& c) { m_stroke = c; }
    void setLineWidth(double w) { m_lineWidth = w; }
    void setAlpha(double a) { m_alpha = a; }
    void setBlendMode(BlendMode mode);
    void setShouldAntialias(bool on);

    void fillRect(const Rect& r);
    void strokeRect(const Rect& r);
    void clearRect(const Rect& r);
    void fillPath(const Path& p);
    void strokePath(const Path& p);
    void fillEllipse(const Rect& r) { fillPath(Path::ellipseInRect(r)); }

    // Draws the image into the rectangle, honouring its stretch caps.
    void drawImage(const Image& image, const Rect& r);
    // Tiles the image from the rectangle's origin.
    void drawTiledImage(const Image& image, const Rect& r);
    void drawText(std::string_view text, const Rect& r, const TextStyle& style);

    // The cairo context (created on first use for a lazy canvas). For the toolkit's own drawing.
    cairo_t* cairo();
    // A lazy canvas's pixels, or null when nothing was drawn; the caller owns the reference.
    cairo_surface_t* takeSurface();
    bool hasDrawn() const { return m_surface != nullptr || m_borrowed; }

private:
    void setSource(const Color& c);
    void applyPath(const Path& p);

    cairo_t* m_cr = nullptr;
    cairo_surface_t* m_surface = nullptr;
    bool m_borrowed = false;
    Size m_size;
    double m_scale = 1;
    Color m_fill = Color::black();
    Color m_stroke = Color::black();
    double m_lineWidth = 1;
    double m_alpha = 1;
    int m_pendingOperator = -1; // set before the canvas exists
    int m_pendingAntialias = -1;
};

} // namespace tessaly
