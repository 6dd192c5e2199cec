#pragma once

// One HTML page laid out and painted by litehtml, through a document container of our own over
// cairo and pango (the toolkit's fonts, with the CJK family behind every face). The web view owns
// one per page it shows and lends it out for reading; litehtml's types stay out of this header.
// The page lives in the text module (TextModule.h), loaded at run time: this is its interface,
// which the program calls without linking the module.

#include "foundation/Result.h"
#include "ui/Geometry.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo cairo_t;

namespace tessaly {

class Image;

class HtmlPage {
public:
    // A picture the page shows, by its absolute address: asked for once, then given to
    // setPicture when it has arrived (or failed).
    using PictureRequest = std::function<void(const std::string& url)>;

    struct Link {
        std::string url; // absolute
        Rect frame; // its first piece (of text or picture), in page coordinates
    };

    // Refuses a page larger than kMaxBytes, nested deeper than kMaxDepth, with more than
    // kMaxElements elements or style sheets that take more than kMaxStyleWork to match, whatever
    // its markup; anything else, however malformed, makes a page.
    // The engine is handed the page as read by a parser of our own, written out again well formed.
    static Result<std::unique_ptr<HtmlPage>> parse(std::string_view html, std::string url, PictureRequest pictures);
    virtual ~HtmlPage() = default;
    HtmlPage(const HtmlPage&) = delete;
    HtmlPage& operator=(const HtmlPage&) = delete;

    static constexpr std::size_t kMaxBytes = std::size_t { 64 } << 10;
    // Elements deeper than this are refused before the engine sees them: it recurses through them.
    static constexpr int kMaxDepth = 128;
    static constexpr std::size_t kMaxElements = 3000;
    // Steps the engine may take to match the page's style sheets to its elements, counted as the
    // most each selector could take on each element (a few million take it a fraction of a second).
    static constexpr double kMaxStyleWork = 2e6;
    // Floats, inline blocks, table cells and boxes placed absolutely lay out what they hold again
    // for each measure: work that doubles or more with each one nested in another.
    static constexpr int kMaxFittedNesting = 6;
    // Boxes laid out for one layout, each counted three times for each box sized to its content
    // that holds it (its words and spaces are boxes too).
    static constexpr double kMaxLayoutWork = 200000;

    // Lays the page out for a viewport; answers the page's height. Refuses, before any work, a
    // page whose styles for this viewport nest more than kMaxFittedNesting boxes sized to their
    // content inside each other, or take more than kMaxLayoutWork.
    virtual Result<double> layout(Size viewport) = 0;
    virtual Size contentSize() const = 0;

    // Paints the page with its top left corner at `origin` of the context's user space, drawing
    // what falls inside `clip` (same space).
    virtual void draw(cairo_t* cr, Point origin, const Rect& clip) = 0;

    // The address of the link under a point of the page, as a press and release there finds it.
    virtual std::optional<std::string> linkAt(Point p) = 0;
    virtual std::vector<Link> links() const = 0;

    virtual const std::string& title() const = 0;
    virtual const std::string& url() const = 0;

    // A list's start (and an item's value) is held within this either way, so that with at most
    // kMaxElements items no counter passes 3999: every marker stays a few characters long in
    // every counter style (15 at most, "mmmdccclxxxviii"), whatever the page asks for.
    static constexpr long kMaxListCounter = 999;
    static_assert(kMaxListCounter + kMaxElements <= 3999);

    // Bytes of text the last draw handed to the font engine, in all and in its longest piece.
    virtual std::size_t textDrawn() const = 0;
    virtual std::size_t longestTextDrawn() const = 0;

    // Pictures past this many are not asked for: their boxes stay empty.
    static constexpr std::size_t kMaxPictures = 16;

    // A picture it asked for: null when it could not be had (its box stays empty). The caller
    // lays the page out again.
    virtual void setPicture(const std::string& url, std::shared_ptr<Image> picture) = 0;
    virtual std::size_t picturesShown() const = 0;
    virtual std::size_t picturesFailed() const = 0;
    virtual std::size_t picturesAsked() const = 0;

    // `reference` against `base` as a browser resolves a link ("../a.png", "/x", "b.html#c").
    static std::string resolve(const std::string& base, const std::string& reference);

    // parse and resolve as the text module does them; the two above forward here once it is loaded.
    static Result<std::unique_ptr<HtmlPage>> parseInModule(
        std::string_view html, std::string url, PictureRequest pictures);
    static std::string resolveInModule(const std::string& base, const std::string& reference);

protected:
    HtmlPage() = default;
};

} // namespace tessaly
