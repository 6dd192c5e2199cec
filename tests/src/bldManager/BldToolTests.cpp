// The art tool from the command line: `make` writes every version and kind from a JSON
// description, `dump` describes a file and `render` draws a frame to a PNG.

#include "BldFixtures.h"
#include "support/TessalyProcess.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

using namespace tessaly;
using namespace tessaly::bldtest;
namespace fs = std::filesystem;

namespace {

// Drives the real executable as a child process. Each test works in a fresh directory that
// TearDown deletes, so fixed names such as art.json cannot clash between tests running at once.
class BldTool : public BldTest {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, which is why the pattern is a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/tessaly-bldtool-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        fs::remove_all(m_dir);
        BldTest::TearDown();
    }

    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    // The temporary stream is closed at the end of the statement, so the text is written out
    // before the tool starts.
    void write(const std::string& name, const std::string& text) const { std::ofstream(path(name)) << text; }

    // Runs the tool; its standard output is kept in `output`.
    int run(const std::string& arguments, std::string* output = nullptr) const
    {
        const std::string out = path("stdout.txt");
        // The `2>&1` follows the file redirection, so error messages land in the same file and
        // tests can search for them in `output`.
        const int status = std::system(
            (test::siblingProgram("tessaly-bldtool").string() + " " + arguments + " > " + out + " 2>&1").c_str());
        if (output) {
            std::ifstream in(out);
            output->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // std::system returns a wait status rather than an exit code, so it is decoded here. A
        // shell that did not exit normally gives -1, which differs from the 0 of success.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    Bytes read(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::unique_ptr<BuildingFile> made(const std::string& json)
    {
        write("art.json", json);
        std::string output;
        // EXPECT is used because ASSERT cannot appear in a function that returns a value. A failed
        // run therefore still goes on to the load, and callers check the pointer.
        EXPECT_EQ(run("make " + path("art.json") + " -o " + path("art.bld"), &output), 0) << output;
        return load(read("art.bld"), path("art.bld"));
    }

    fs::path m_dir;
};

// Shapes drawn by the description, pictured by hand: an 8 x 4 red base, a blue 2 x 2 square and a
// green circle of radius 1 as the frames.
const Art kToolBase = { "RRRRRRRR", "RRRRRRRR", "RRRRRRRR", "RRRRRRRR" };
std::string sheetJson(int version, const char* format)
{
    // The raw string opens with the quote that closes the format, so 6 and gif give `"version": 6,
    // "sheetFormat": "gif",`. The animation shows rect 1 for 100 ms and then rect 2, one frame
    // written as a pair and the other as an object.
    return std::string("{ \"version\": ") + std::to_string(version) + ", \"sheetFormat\": \"" + format + R"(",
      "buildingHeight": 20, "rpX": 3, "rpY": -4,
      "rects": [ { "picture": { "width": 8, "height": 4, "fill": [255, 0, 0] } },
                 { "picture": { "width": 2, "height": 2, "fill": "#0000ff" }, "oX": 1, "oY": 1 },
                 { "picture": { "width": 3, "height": 3, "shapes": [ { "circle": [1, 1, 1], "color": [0, 255, 0] } ] },
                   "oX": 4, "oY": 0 } ],
      "states": [ { "key": "idle", "baseFrame": 0, "animations": [0] } ],
      "animations": [ { "key": "a", "frames": [ [1, 100], { "frame": 2, "ms": 100 } ] } ] })";
}

const Art kSquare = overlay(kToolBase, { "BB", "BB" }, 1, 1);
// The circle has its centre at 1,1 of a 3 x 3 picture placed at 4,0, so it is centred on column 5,
// row 1. The picture's corners lie about 1.4 pixels from the centre, beyond the radius, so they
// stay transparent and the red base shows there.
const Art kCircle = {
    "RRRRRGRR",
    "RRRRGGGR",
    "RRRRRGRR",
    "RRRRRRRR",
};

TEST_F(BldTool, MakesSheetArtOfVersionsFiveSixAndEight)
{
    // Version 7 is tested apart because it stores paletted frames instead of a sheet. At 50 ms the
    // first 100 ms frame shows, at 150 ms the second, and time 0 is the base at rest.
    for (int version : { 5, 6, 8 }) {
        for (const char* format : { "gif", "png" }) {
            auto file = made(sheetJson(version, format));
            ASSERT_TRUE(file) << version << format;
            EXPECT_EQ(file->version(), version);
            EXPECT_EQ(file->getBuildingHeight(), 20);
            EXPECT_TRUE(holds(pictureAt(*file, 0, 0), kToolBase)) << version << format;
            EXPECT_TRUE(holds(pictureAt(*file, 0, 50), kSquare)) << version << format;
            EXPECT_TRUE(holds(pictureAt(*file, 0, 150), kCircle)) << version << format;
        }
    }
}

TEST_F(BldTool, MakesPaletteArtStatelessAndStateful)
{
    auto stateless = made(R"({ "version": 7, "rpX": 1,
      "frames": [ { "width": 4, "height": 2, "fill": [0, 0, 0] },
                  { "width": 4, "height": 2, "fill": [0, 0, 0], "shapes": [ { "rect": [1, 0, 2, 2], "color": [255, 255, 255] } ] } ],
      "states": [ { "key": "idle", "animations": [0] } ],
      "animations": [ { "key": "blink", "frames": [ [1, 200] ] } ] })");
    ASSERT_TRUE(stateless);
    EXPECT_TRUE(holds(pictureAt(*stateless, 0, 0), { "KKKK", "KKKK" }));
    EXPECT_TRUE(holds(pictureAt(*stateless, 0, 10), { "KWWK", "KWWK" }));

    auto stateful = made(R"({ "version": 7, "stateful": true, "stateArt": [
      { "rpX": 10, "rpY": 11, "frames": [ { "width": 2, "height": 2, "fill": [255, 0, 0] } ] },
      { "rpX": 20, "rpY": 21, "alpha": true,
        "frames": [ { "width": 2, "height": 2, "fill": [0, 0, 255], "shapes": [ { "pixel": [0, 0], "color": [255, 0, 0, 128] } ] },
                    { "width": 2, "height": 2, "fill": [0, 0, 255] } ],
        "animations": [ { "key": "fix", "frames": [ [1, 100] ] } ] } ] })");
    ASSERT_TRUE(stateful);
    // The JSON gives this state no key, so the expected one has to be filled in from its place as
    // the second entry of stateArt.
    EXPECT_EQ(stateful->states()[1].key, "rotten");
    EXPECT_EQ(stateful->registrations().at(1), std::make_pair(20, 21));
    EXPECT_TRUE(holds(pictureAt(*stateful, 0, 0), { "RR", "RR" }));
    EXPECT_TRUE(holds(pictureAt(*stateful, 1, 0), { "hB", "BB" }));
    EXPECT_TRUE(holds(pictureAt(*stateful, 1, 50), { "BB", "BB" }));
}

TEST_F(BldTool, PicturesMayComeFromPngFiles)
{
    bldtool::Picture tile(2, 1);
    tile.set(0, 0, { 255, 255, 0, 255 });
    tile.set(1, 0, { 0, 0, 0, 0 });
    auto png = tile.encodePNG();
    ASSERT_TRUE(png);
    std::ofstream(path("tile.png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
    // The picture's name has no directory, so it must be found beside art.json and not in the
    // directory the tests run in.
    auto file = made(R"({ "version": 6, "sheetFormat": "png", "rects": [ { "picture": { "png": "tile.png" } } ] })");
    ASSERT_TRUE(file);
    EXPECT_TRUE(holds(file->base(false), { "Y." }));
}

TEST_F(BldTool, DumpDescribesTheFile)
{
    write("art.json", sheetJson(6, "gif"));
    ASSERT_EQ(run("make " + path("art.json") + " -o " + path("art.bld")), 0);
    std::string output;
    ASSERT_EQ(run("dump " + path("art.bld"), &output), 0) << output;
    // The sheet is 13 wide because the three pictures sit side by side, 8 + 2 + 3, and 4 high
    // after the tallest. Matching parts of the output leaves its order and any further lines free.
    for (const char* line : { "version: 6  kind: stateless", "buildingHeight=20", "rpX=3 rpY=-4", "base: 8 x 4",
             "rects (3):", "0 \"idle\": baseFrame=0 animations=[0]",
             "0 \"a\": frames=[1,2] durations=[100,100] total=200 ms", "sheet 0: 13 x 4, 2 bytes per pixel" })
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
}

TEST_F(BldTool, RenderWritesTheFrameAsPng)
{
    write("art.json", sheetJson(8, "gif"));
    ASSERT_EQ(run("make " + path("art.json") + " -o " + path("art.bld")), 0);
    std::string output;
    ASSERT_EQ(run("render " + path("art.bld") + " --state idle --time 50 -o " + path("frame.png"), &output), 0)
        << output;
    const Bytes png = read("frame.png");
    auto picture = BitmapData::decode(4, png.data(), png.size(), false);
    EXPECT_TRUE(holds(picture, kSquare));

    // No state is named, so the file's one state is drawn; 2 modulo 2 frames is entry 0, which is
    // rect 1, the square.
    ASSERT_EQ(run("render " + path("art.bld") + " --frame 2 -o " + path("frame2.png"), &output), 0) << output;
    const Bytes png2 = read("frame2.png");
    EXPECT_TRUE(holds(BitmapData::decode(4, png2.data(), png2.size(), false), kSquare))
        << "frame 2 of 2 wraps to the first";

    EXPECT_NE(run("render " + path("art.bld") + " --state nowhere -o " + path("x.png")), 0);
}

// Stored art of version 8 marks "base only" with a base frame of -1.
TEST_F(BldTool, Version8BaseFrameBelowZeroRendersTheBase)
{
    std::string json = sheetJson(8, "png");
    const std::string from = "\"baseFrame\": 0", to = "\"baseFrame\": -1";
    // The searched text must match sheetJson to the space: if it is not found, replace gets npos
    // as its position and throws std::out_of_range.
    json.replace(json.find(from), from.size(), to);
    write("art.json", json);
    std::string output;
    ASSERT_EQ(run("make " + path("art.json") + " -o " + path("art.bld"), &output), 0) << output;
    ASSERT_EQ(run("dump " + path("art.bld"), &output), 0) << output;
    EXPECT_NE(output.find("0 \"idle\": baseFrame=-1"), std::string::npos) << output;
    ASSERT_EQ(run("render " + path("art.bld") + " --state idle -o " + path("base.png"), &output), 0) << output;
    const Bytes png = read("base.png");
    EXPECT_TRUE(holds(BitmapData::decode(4, png.data(), png.size(), false), kToolBase));
    // A negative base frame affects the state at rest; at 50 ms the animation still lays rect 1
    // over the base.
    ASSERT_EQ(run("render " + path("art.bld") + " --time 50 -o " + path("frame.png"), &output), 0) << output;
    const Bytes frame = read("frame.png");
    EXPECT_TRUE(holds(BitmapData::decode(4, frame.data(), frame.size(), false), kSquare));
}

TEST_F(BldTool, ReportsBadInput)
{
    write("bad.json", "{ \"version\": 6, ");
    std::string output;
    EXPECT_NE(run("make " + path("bad.json") + " -o " + path("x.bld"), &output), 0);
    EXPECT_NE(output.find("not valid JSON"), std::string::npos) << output;
    write("nosheet.json", R"({ "version": 6, "rects": [ { "w": 2, "h": 2 } ] })");
    EXPECT_NE(run("make " + path("nosheet.json") + " -o " + path("x.bld"), &output), 0);
    EXPECT_NE(output.find("need a \"sheet\""), std::string::npos) << output;
    write("junk.bld", "sc\x06\x00 not art at all");
    EXPECT_NE(run("dump " + path("junk.bld"), &output), 0);
    EXPECT_NE(run("frobnicate " + path("junk.bld")), 0);
}

} // namespace
