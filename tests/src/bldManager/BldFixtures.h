#pragma once

#include "BldWriter.h"
#include "bldManager/BuildingFile.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// Art files for the reader's tests, made with the art tool's writer from pictures drawn as text:
// one character per pixel, looked up in a legend. The same text is the expected picture, so the
// checks never depend on the reader under test.
namespace tessaly::bldtest {

using Bytes = std::vector<std::uint8_t>;
using bldtool::Colour;
using bldtool::Picture;
using Art = std::vector<std::string>;

// '.' transparent, R G B Y W K opaque red, green, blue, yellow, white, black, 'h' half-transparent red.
const std::map<char, Colour>& legend();

Picture draw(const Art& art);
// A w x h picture of one character.
Art solid(int w, int h, char c);
// Every pixel of `art` as a k x k block: large enough art is not precomposed.
Art enlarge(const Art& art, int k);
// `art` with `patch` drawn over it at (x, y), transparent patch pixels included.
Art overlay(Art art, const Art& patch, int x, int y);

// Pieces packed left to right into one sheet: rect i is pieces[i] drawn at its offset.
struct Piece {
    Art art;
    int oX = 0;
    int oY = 0;
};
bldtool::BldDescription sheetArt(int version, bldtool::SheetFormat format, const std::vector<Piece>& pieces);
bldtool::BldDescription palettedArt(const std::vector<Art>& frames);

Bytes make(const bldtool::BldDescription& description);
// A version-8 file whose GIF sheet has the screen of its two 9 x 10 pictures and one frame that
// claims 65535 x 65535 pixels.
Bytes gifSheetFramePastItsScreen();
std::unique_ptr<BuildingFile> load(const Bytes& file, const std::string& path = "art.bld");

// The bitmap holds exactly this picture (in its depth's own encoding), with zero padding.
testing::AssertionResult holds(const Result<BitmapData>& bitmap, const Art& art);

// The picture of a state at a time.
Result<BitmapData> pictureAt(BuildingFile& file, int state, std::int64_t timeMs, bool pad = false);

// Restores the process-wide reader settings after each test.
class BldTest : public testing::Test {
protected:
    void TearDown() override
    {
        BuildingFile::setMaxFramesPerAnimations(-1);
        ASSERT_TRUE(BuildingFile::setScale(1));
    }
};

} // namespace tessaly::bldtest
