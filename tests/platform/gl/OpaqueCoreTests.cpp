/*
 * Searches small pictures for their largest fully opaque rectangle, then follows the result
 * remembered for a texture. Pictures drawn as strings become four-byte texels, and the corners
 * found are compared with ones worked out by hand. The last test uses a recording GL, so it needs
 * no context.
 */
#include "gl/Gl.h"
#include "gl/RecordingGl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly {
namespace {

// Rows of texels: '#' alpha 255, '+' alpha 254, '.' alpha 0.
std::vector<std::uint8_t> texels(const std::vector<std::string>& rows)
{
    std::vector<std::uint8_t> out;
    // Four bytes per character, row after row without padding, so a 5 x 4 picture gives 80 bytes;
    // only the alpha byte varies.
    for (const std::string& row : rows)
        for (char c : row)
            out.insert(out.end(), { 10, 20, 30, std::uint8_t(c == '#' ? 255 : c == '+' ? 254 : 0) });
    return out;
}

// In `core`, x1 and y1 are one past the last opaque texel: the ring's block fills columns 1 to 3
// and rows 1 to 2, hence { 1, 1, 4, 3 }.
struct CoreCase {
    const char* what;
    std::vector<std::string> rows;
    bool found;
    Gl::OpaqueCore core;
};

TEST(OpaqueCore, TheLargestRectangleOfFullyOpaqueTexels)
{
    // Area decides: in the overlapping case 2 x 4 = 8 beats 5 x 1 = 5, and in the last one three
    // full rows, 4 x 3 = 12, beat two full-height columns, 2 x 5 = 10.
    const CoreCase cases[] = {
        { "all opaque", { "####", "####", "####" }, true, { 0, 0, 4, 3, 4, 3 } },
        { "nothing opaque", { "++++", "....", "++++" }, false, {} },
        { "inside a translucent ring", { "+++++", "+###+", "+###+", "+++++" }, true, { 1, 1, 4, 3, 5, 4 } },
        { "the larger of two overlapping", { "#####", "##...", "##...", "##..." }, true, { 0, 0, 2, 4, 5, 4 } },
        { "a wide one under a tall one", { "..#..", "..#..", "#####", "#####" }, true, { 0, 2, 5, 4, 5, 4 } },
        { "one texel short of full", { "####", "##+#", "####", "####", "####" }, true, { 0, 2, 4, 5, 4, 5 } },
    };
    for (const CoreCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto pixels = texels(c.rows);
        Gl::OpaqueCore core;
        const int width = int(c.rows[0].size());
        const int height = int(c.rows.size());
        ASSERT_EQ(findOpaqueCore(pixels.data(), width, height, 4, core), c.found);
        if (!c.found)
            continue;
        EXPECT_EQ((std::vector<int> { core.x0, core.y0, core.x1, core.y1, core.textureWidth, core.textureHeight }),
            (std::vector<int> {
                c.core.x0, c.core.y0, c.core.x1, c.core.y1, c.core.textureWidth, c.core.textureHeight }));
    }
}

TEST(OpaqueCore, FourBitTexelsAreOpaqueAtAlphaFifteen)
{
    // 4-4-4-4 words, alpha in the low nibble: a 3 x 2 picture whose right column is alpha 14.
    const std::vector<std::uint16_t> words { 0x123f, 0x456f, 0x789e, 0xabcf, 0xdeff, 0x000e };
    Gl::OpaqueCore core;
    // The last 2 is the bytes per texel. Both rows end in a word with low nibble e, so column 2
    // drops out and x1 is 2.
    ASSERT_TRUE(findOpaqueCore(reinterpret_cast<const std::uint8_t*>(words.data()), 3, 2, 2, core));
    EXPECT_EQ((std::vector<int> { core.x0, core.y0, core.x1, core.y1 }), (std::vector<int> { 0, 0, 2, 2 }));
}

// A texture name is reused by the driver once deleted: its core must not outlive it, nor an upload
// of other texels under the same name.
TEST(OpaqueCore, AnotherUploadOrTheTexturesDeletionForgetsIt)
{
    RecordingGl gl;
    GLuint texture = 0;
    gl.genTextures(1, &texture);
    const auto opaque = texels({ "##", "##" });
    const auto translucent = texels({ "++", "++" });
    gl.rememberOpaqueCore(texture, opaque.data(), 2, 2, 4);
    ASSERT_NE(gl.opaqueCore(texture), nullptr);
    gl.rememberOpaqueCore(texture, translucent.data(), 2, 2, 4);
    EXPECT_EQ(gl.opaqueCore(texture), nullptr) << "uploaded again, translucent";
    // Remembered afresh, because the translucent upload already emptied the entry and the deletion
    // would have nothing to forget.
    gl.rememberOpaqueCore(texture, opaque.data(), 2, 2, 4);
    gl.deleteTextures(1, &texture);
    EXPECT_EQ(gl.opaqueCore(texture), nullptr) << "deleted";
}

} // namespace
} // namespace tessaly
