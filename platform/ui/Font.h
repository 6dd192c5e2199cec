#pragma once

#include "ui/Geometry.h"

#include <string>
#include <string_view>

namespace tessaly {

enum class TextAlignment { Left = 0, Center = 1, Right = 2 };
// The device's numbering: 0 word wrap .. 5 middle truncation.
enum class LineBreakMode { WordWrap = 0, CharacterWrap, Clip, HeadTruncation, TailTruncation, MiddleTruncation };

// A font by name and size in points. Names resolve to installed families: the device's Latin
// fonts (Helvetica, Arial, ...) to DejaVu Sans, anything unknown to WenQuanYi Micro Hei, and every
// family falls back to WenQuanYi Micro Hei for Chinese text. A custom display font of the game can
// be mapped to a Latin family with registerAlias.
class Font {
public:
    static constexpr std::string_view cjkFamily = "WenQuanYi Micro Hei";

    Font()
        : Font("System", 17)
    {
    }
    Font(std::string name, double size)
        : m_name(std::move(name))
        , m_size(size)
    {
    }
    static Font system(double size) { return { "System", size }; }
    static Font boldSystem(double size) { return { "System-Bold", size }; }

    const std::string& name() const { return m_name; }
    double size() const { return m_size; }
    Font withSize(double size) const { return { m_name, size }; }
    bool operator==(const Font&) const = default;

    // `families` is a comma-separated list of installed families, tried in order per character.
    static void registerAlias(std::string name, std::string families, bool bold = false, bool italic = false);

    struct Resolved {
        std::string families; // always ends with the CJK family
        bool bold = false;
        bool italic = false;
    };
    Resolved resolve() const;

    // Size of the text laid out in this font, wrapped at `maxWidth` (0: one unbounded line),
    // with at most `lines` lines (0: no limit).
    Size sizeOfText(
        std::string_view text, double maxWidth = 0, int lines = 0, LineBreakMode mode = LineBreakMode::WordWrap) const;
    // Height of one line.
    double lineHeight() const;

private:
    std::string m_name;
    double m_size;
};

} // namespace tessaly
