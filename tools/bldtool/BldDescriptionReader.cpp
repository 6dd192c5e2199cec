/*
 * Turns a JSON description of an art file into a BldDescription, drawing or loading the pictures
 * it names. readFile() passes the text and the file's directory to parse(), which hands the JSON
 * root to description(); that picks the stateful, version-7 or sheet layout and calls the helpers
 * for each part. The base directory travels down with every call that may reach picture(), where
 * relative PNG paths are resolved. Helpers return plain values and report trouble by throwing, and
 * parse() alone turns what is thrown into a failed Result.
 */
#include "BldDescriptionReader.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace tessaly::bldtool {

namespace {

using json = nlohmann::json;

// Parsing throws nlohmann's type errors inward; they are caught once at the top and become a Result.
struct DescriptionError {
    std::string message;
};

// Being noreturn, it lets a check stand as a plain guard: the code after it may rely on the
// condition holding.
[[noreturn]] void fail(const std::string& message)
{
    throw DescriptionError { message };
}

// An absent key gives the fallback, but a key that is present must hold a JSON integer: 3.0, "3"
// and null are refused. The contains() test has to come first, because [] on a const json needs
// the key to exist.
int integer(const json& j, const char* key, int fallback)
{
    if (!j.contains(key))
        return fallback;
    if (!j[key].is_number_integer())
        fail(std::string("\"") + key + "\" must be an integer");
    return j[key].get<int>();
}

Colour colour(const json& j)
{
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            fail("colour \"" + s + "\" is not #rrggbb or #rrggbbaa");
        Colour c { 0, 0, 0, 255 };
        // Each pass reads one pair of hex digits. "#ff8000" has 7 characters, so three passes give
        // 255, 128, 0 and alpha stays 255; a 9-character text takes a fourth pass for alpha. If
        // std::stoi cannot convert a pair it throws, and parse() catches that.
        for (std::size_t i = 0; i < (s.size() - 1) / 2; ++i)
            c[i] = static_cast<std::uint8_t>(std::stoi(s.substr(1 + 2 * i, 2), nullptr, 16));
        return c;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        fail("a colour is [r, g, b], [r, g, b, a] or \"#rrggbb\"");
    Colour c { 0, 0, 0, 255 };
    // Out-of-range parts are clamped before the narrowing cast, so [300, -5, 10] becomes 255, 0,
    // 10 with alpha 255.
    for (std::size_t i = 0; i < j.size(); ++i)
        c[i] = static_cast<std::uint8_t>(std::clamp(j[i].get<int>(), 0, 255));
    return c;
}

// The count must match exactly, so callers can index the result without further checks; "what"
// names the item in the error.
std::vector<int> ints(const json& j, std::size_t count, const char* what)
{
    if (!j.is_array() || j.size() != count)
        fail(std::string(what) + " needs " + std::to_string(count) + " numbers");
    std::vector<int> v;
    for (const auto& e : j)
        v.push_back(e.get<int>());
    return v;
}

Picture picture(const json& j, const std::string& baseDirectory)
{
    if (j.contains("png")) {
        std::string path = j["png"].get<std::string>();
        // Only a relative path is joined to the base directory: "wall.png" under "art" is read
        // from "art/wall.png", while a path starting with "/" is used as it is.
        if (!path.empty() && path[0] != '/' && !baseDirectory.empty())
            path = baseDirectory + "/" + path;
        auto p = Picture::readPNGFile(path);
        if (!p)
            fail(p.error());
        return std::move(p.value());
    }
    const int width = integer(j, "width", 0);
    const int height = integer(j, "height", 0);
    // Checked while the sizes are still signed, since a negative number cast to uint32_t would
    // become a huge one.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        fail("a picture needs a width and height of 1 to 8192");
    Picture p(std::uint32_t(width), std::uint32_t(height), j.contains("fill") ? colour(j["fill"]) : Colour {});
    if (j.contains("shapes")) {
        // Shapes are drawn in list order. The first key that matches decides the kind, so a shape
        // holding both "rect" and "circle" is drawn as a rect.
        for (const auto& shape : j["shapes"]) {
            if (shape.contains("rect")) {
                auto r = ints(shape["rect"], 4, "rect");
                p.fillRect(r[0], r[1], r[2], r[3], colour(shape["color"]));
            } else if (shape.contains("circle")) {
                auto c = ints(shape["circle"], 3, "circle");
                p.fillCircle(c[0], c[1], c[2], colour(shape["color"]));
            } else if (shape.contains("gradient")) {
                auto r = ints(shape["gradient"], 4, "gradient");
                p.gradient(
                    r[0], r[1], r[2], r[3], colour(shape["from"]), colour(shape["to"]), shape.value("vertical", false));
            } else if (shape.contains("pixel")) {
                auto xy = ints(shape["pixel"], 2, "pixel");
                p.set(xy[0], xy[1], colour(shape["color"]));
            } else {
                fail("unknown shape " + shape.dump());
            }
        }
    }
    return p;
}

// Holds an index into the rect list rather than a pointer, because that list still grows while the
// pieces are being collected.
struct PackedPiece {
    std::size_t rect;
    Picture picture;
};

// Places the pieces on shelves no wider than 2048 pixels and records where each went.
Picture packSheet(std::vector<PackedPiece>& pieces, std::vector<BldRectDesc>& rects)
{
    constexpr int kShelfWidth = 2048;
    int x = 0, y = 0, shelfHeight = 0, width = 1, height = 1;
    std::vector<std::pair<int, int>> at;
    for (const auto& piece : pieces) {
        const int w = int(piece.picture.width);
        const int h = int(piece.picture.height);
        // Starts a new shelf below the tallest piece of the current one. Pieces of 1500x100,
        // 400x50 and 300x80 go to (0,0), (1500,0) and, as 1900 + 300 exceeds 2048, (0,100), giving
        // a 1900x180 sheet. The x > 0 test keeps an overwide piece from leaving an empty shelf
        // above it; the sheet then widens to fit.
        if (x > 0 && x + w > kShelfWidth) {
            y += shelfHeight;
            x = 0;
            shelfHeight = 0;
        }
        at.push_back({ x, y });
        x += w;
        shelfHeight = std::max(shelfHeight, h);
        width = std::max(width, x);
        height = std::max(height, y + shelfHeight);
    }
    Picture sheet(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    // A second pass is needed because the sheet's size is known only after all places are. It
    // replaces x, y, w and h from the description; the offsets, alpha and sheet number stay.
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        sheet.paste(pieces[i].picture, at[i].first, at[i].second);
        BldRectDesc& r = rects[pieces[i].rect];
        r.x = at[i].first;
        r.y = at[i].second;
        r.w = int(pieces[i].picture.width);
        r.h = int(pieces[i].picture.height);
    }
    return sheet;
}

// A null "pieces" means the layout takes no rect pictures, and one found there is an error.
// Otherwise they are gathered for packSheet().
BldHeaderDesc header(const json& j, std::vector<PackedPiece>* pieces, const std::string& baseDirectory)
{
    BldHeaderDesc h;
    h.buildingHeight = integer(j, "buildingHeight", 0);
    h.tileWidth = integer(j, "tileWidth", 1);
    h.tileHeight = integer(j, "tileHeight", 1);
    h.rpX = integer(j, "rpX", 0);
    h.rpY = integer(j, "rpY", 0);
    h.flags = integer(j, "flags", 0);
    for (const auto& r : j.value("rects", json::array())) {
        BldRectDesc rect;
        rect.x = integer(r, "x", 0);
        rect.y = integer(r, "y", 0);
        rect.w = integer(r, "w", 0);
        rect.h = integer(r, "h", 0);
        rect.oX = integer(r, "oX", 0);
        rect.oY = integer(r, "oY", 0);
        rect.alpha = r.value("alpha", true);
        rect.sheet = integer(r, "sheet", 0);
        if (r.contains("picture")) {
            if (!pieces)
                fail("rect pictures belong to files of version 5, 6 or 8");
            // The rect itself is pushed just after this, so the current size is the index it will
            // have.
            pieces->push_back({ h.rects.size(), picture(r["picture"], baseDirectory) });
        }
        h.rects.push_back(rect);
    }
    for (const auto& s : j.value("states", json::array())) {
        BldStateDesc state;
        state.key = s.value("key", std::string());
        state.baseFrame = integer(s, "baseFrame", 0);
        for (const auto& a : s.value("animations", json::array()))
            state.animations.push_back(a.get<int>());
        h.states.push_back(std::move(state));
    }
    for (const auto& a : j.value("animations", json::array())) {
        BldAnimationDesc animation;
        animation.key = a.value("key", std::string());
        for (const auto& f : a.value("frames", json::array())) {
            // A frame is either a pair or an object: [3, 100] means the same as {"frame": 3, "ms":
            // 100}.
            if (f.is_array()) {
                auto pair = ints(f, 2, "a frame");
                animation.frames.push_back({ pair[0], pair[1] });
            } else {
                animation.frames.push_back({ integer(f, "frame", 0), integer(f, "ms", 0) });
            }
        }
        h.animations.push_back(std::move(animation));
    }
    return h;
}

BldPalettedDesc paletted(const json& j, const std::string& baseDirectory)
{
    BldPalettedDesc p;
    for (const auto& f : j.value("frames", json::array()))
        p.frames.push_back(picture(f, baseDirectory));
    if (p.frames.empty())
        fail("version-7 art needs \"frames\"");
    p.alpha = j.value("alpha", false);
    p.ibits = integer(j, "ibits", -1);
    // A negative padding becomes 0 before the cast, which would otherwise wrap it to an enormous
    // size.
    p.padding = static_cast<std::size_t>(std::max(0, integer(j, "blockPadding", 0)));
    return p;
}

// Versions 6 and 7 clamp a frame number to the rect count, so version-7 art carries one rect
// per palette frame (each the frame's size) for every frame to be reachable.
void defaultRects(BldHeaderDesc& h, const BldPalettedDesc& p)
{
    // Rects given in the description are kept as they are, even when there are fewer of them than
    // frames.
    if (!h.rects.empty())
        return;
    for (std::size_t i = 0; i < p.frames.size(); ++i)
        h.rects.push_back({ 0, 0, int(p.frames.front().width), int(p.frames.front().height), 0, 0, true, 0 });
}

BldDescription description(const json& j, const std::string& baseDirectory)
{
    if (!j.is_object())
        fail("the description must be a JSON object");
    BldDescription d;
    d.version = integer(j, "version", 6);
    d.stateful = j.value("stateful", false);
    d.storedIndices = j.value("storedIndices", false);
    // Tested before the version, so a stateful description is read from "stateArt" whatever its
    // version number.
    if (d.stateful) {
        for (const auto& art : j.value("stateArt", json::array())) {
            BldStateArtDesc s;
            s.header = header(art, nullptr, baseDirectory);
            s.paletted = paletted(art, baseDirectory);
            defaultRects(s.header, s.paletted);
            // Art without states gets one with an empty key that lists its animations in order;
            // three animations give 0, 1, 2.
            if (s.header.states.empty()) {
                BldStateDesc state;
                for (std::size_t a = 0; a < s.header.animations.size(); ++a)
                    state.animations.push_back(int(a));
                s.header.states.push_back(std::move(state));
            }
            d.stateArt.push_back(std::move(s));
        }
        if (d.stateArt.empty())
            fail("a stateful file needs \"stateArt\"");
        return d;
    }
    if (d.version == 7) {
        // Both calls read the same object: rects, states and animations lie beside "frames" at the
        // top level.
        d.header = header(j, nullptr, baseDirectory);
        d.paletted = paletted(j, baseDirectory);
        defaultRects(d.header, d.paletted);
        return d;
    }
    std::vector<PackedPiece> pieces;
    d.header = header(j, &pieces, baseDirectory);
    const std::string format = j.value("sheetFormat", std::string("gif"));
    if (format != "gif" && format != "png")
        fail("\"sheetFormat\" is \"gif\" or \"png\"");
    d.sheetFormat = format == "png" ? SheetFormat::Png : SheetFormat::Gif;
    if (j.contains("sheet")) {
        if (!pieces.empty())
            fail("give either a \"sheet\" or rect pictures, not both");
        d.sheet = picture(j["sheet"], baseDirectory);
    } else if (!pieces.empty()) {
        // Packing writes the final places into d.header.rects, so the header must already be
        // stored in d.
        d.sheet = packSheet(pieces, d.header.rects);
    } else {
        fail("versions 5, 6 and 8 need a \"sheet\" or rect pictures");
    }
    return d;
}

} // namespace

Result<BldDescription> BldDescriptionReader::parse(const std::string& text, const std::string& baseDirectory)
{
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded())
        return Result<BldDescription>::failure("the description is not valid JSON");
    try {
        return description(j, baseDirectory);
    } catch (const DescriptionError& e) {
        // DescriptionError does not derive from std::exception and needs its own handler. The last
        // handler takes what the standard library throws, such as std::stoi's errors.
        return Result<BldDescription>::failure(e.message);
    } catch (const json::exception& e) {
        return Result<BldDescription>::failure(std::string("description: ") + e.what());
    } catch (const std::exception& e) {
        return Result<BldDescription>::failure(std::string("description: ") + e.what());
    }
}

Result<BldDescription> BldDescriptionReader::readFile(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        return Result<BldDescription>::failure("cannot open " + path);
    std::stringstream text;
    text << in.rdbuf();
    // PNG paths are taken relative to the description's own directory: "art/house.json" gives
    // "art", and a bare "house.json" gives ".".
    const auto slash = path.find_last_of('/');
    return parse(text.str(), slash == std::string::npos ? std::string(".") : path.substr(0, slash));
}

} // namespace tessaly::bldtool
