#pragma once

#include "support/ManualClockFixture.h"
#include "ui/Color.h"
#include "ui/Geometry.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace tessaly {
class Compositor;
class View;
} // namespace tessaly

namespace tessaly::test {

// A tablet screen, a manual clock, the test layouts as resources and a temporary folder for
// pictures made by the test.
class UiFixture : public ManualClockFixture {
protected:
    UiFixture();
    ~UiFixture() override;

    // Writes a PNG of one colour (with an optional differently coloured 1-point border) into the
    // temporary resource folder.
    void writeImage(const std::string& name, Size size, Color fill, double scale = 1, Color border = Color::clear());
    const std::filesystem::path& tempFolder() const { return m_temp; }

    // The colour of a pixel of a composed picture, as straight RGBA bytes.
    struct Rgba {
        int r, g, b, a;
    };
    static Rgba pixelAt(const Compositor& compositor, int x, int y);

private:
    std::filesystem::path m_temp;
};

} // namespace tessaly::test
