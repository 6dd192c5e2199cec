// tessaly-bldtool: inspect, draw and make building-art files.
//
//   tessaly-bldtool dump FILE [--scale N] [--max-frames N]
//   tessaly-bldtool render FILE [--state S] [--time MS | --frame N] [--scale N] [--max-frames N] -o OUT.png
//   tessaly-bldtool make DESCRIPTION.json -o FILE.bld [--sheet-out SHEET]

#include "BldDescriptionReader.h"
#include "BldWriter.h"
#include "Picture.h"
#include "bldManager/BuildingFile.h"
#include "foundation/StandaloneSessions.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace tessaly;
using namespace tessaly::bldtool;

namespace {

// The words after the command name. Option keys keep their leading dashes, so lookups ask for "-o"
// or "--scale".
struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
};

// Starts at index 2 because argv[1] is the command. An option takes the following word as its
// value whatever that word looks like, so "--scale -o" stores "-o" under "--scale". Names are not
// checked here, so an unknown option is stored and has no effect.
bool parseArguments(int argc, char** argv, Arguments& args)
{
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // A lone "-" is too short to be an option and counts as positional.
        if (a.size() > 1 && a[0] == '-') {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "option %s needs a value\n", a.c_str());
                return false;
            }
            // The increment skips the value just taken, and a repeated option keeps its last
            // value.
            args.options[a] = argv[++i];
        } else {
            args.positional.push_back(a);
        }
    }
    return true;
}

constexpr const char* kUsage
    = "usage: tessaly-bldtool dump FILE [--scale N] [--max-frames N]\n"
      "       tessaly-bldtool render FILE [--state S] [--time MS | --frame N] [--scale N] [--max-frames N] "
      "-o OUT.png\n"
      "       tessaly-bldtool make DESCRIPTION.json -o FILE.bld [--sheet-out SHEET]\n";

int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

// Fails when the file cannot be opened. An empty file succeeds and leaves `bytes` empty.
bool readFile(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Replaces an existing file. A failed open leaves the stream in a failed state that the write does
// not clear, so the one test at the end covers both steps.
bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// Reads an optional number. When the option is absent it succeeds and leaves `out` alone, so
// callers set their default first. On false the message is already printed.
bool number(const Arguments& args, const char* key, long long& out)
{
    auto it = args.options.find(key);
    if (it == args.options.end())
        return true;
    // stoll throws both for text without a number and for a value out of range; either way control
    // falls through to the message.
    try {
        std::size_t used = 0;
        out = std::stoll(it->second, &used);
        // stoll stops at the first character it cannot use, so "12x" uses 2 of 3 characters and is
        // refused.
        if (used == it->second.size())
            return true;
    } catch (...) {
    }
    std::fprintf(stderr, "%s needs a number, not \"%s\"\n", key, it->second.c_str());
    return false;
}

// Shared by dump and render. The scale and the frame cap are set on the BuildingFile class rather
// than on one file, which is why both calls come before load. Without options the scale is 1 and
// the cap is -1. A bad number prints its own message and then returns a failure that the caller
// prints too.
Result<std::unique_ptr<BuildingFile>> loadArt(const Arguments& args)
{
    using R = Result<std::unique_ptr<BuildingFile>>;
    long long scale = 1, maxFrames = -1;
    if (!number(args, "--scale", scale) || !number(args, "--max-frames", maxFrames))
        return R::failure("bad options");
    if (auto s = BuildingFile::setScale(int(scale)); !s)
        return R::failure(s.error());
    BuildingFile::setMaxFramesPerAnimations(int(maxFrames));
    std::vector<std::uint8_t> bytes;
    if (!readFile(args.positional[0], bytes))
        return R::failure("cannot read " + args.positional[0]);
    return BuildingFile::load(args.positional[0], bytes.data(), bytes.size());
}

// Formats {1, 2, 3} as "[1,2,3]" and an empty vector as "[]".
std::string list(const std::vector<int>& values)
{
    std::string s = "[";
    for (std::size_t i = 0; i < values.size(); ++i)
        s += (i ? "," : "") + std::to_string(values[i]);
    return s + "]";
}

// Writes the report to standard output and load errors to standard error, so the report can be
// redirected alone.
int dump(const Arguments& args)
{
    auto art = loadArt(args);
    if (!art) {
        std::fprintf(stderr, "%s\n", art.error().c_str());
        return 1;
    }
    const BuildingFile& f = **art;
    std::printf("file: %s\n", f.path().c_str());
    std::printf("version: %d  kind: %s  size: %zu bytes  precomposed: %s (%zu pictures)\n", f.version(),
        f.isStateful() ? "stateful" : "stateless", f.getSize(), f.isPrecomposed() ? "yes" : "no", f.frameTableCount());
    std::printf("header: buildingHeight=%d tileWidth=%d tileHeight=%d rpX=%d rpY=%d flags=0x%x\n",
        f.getBuildingHeight(), f.tileWidth(), f.tileHeight(), f.rpX(), f.rpY(), f.flags());
    std::printf("base: %d x %d  scale: %d  maxFramesPerAnimation=%d maxFrameRate=%d minFrameDuration=%d\n",
        f.baseWidth(), f.baseHeight(), f.reductionFactor(), f.maxFramesPerAnimation(), f.maxFrameRatePerAnimation(),
        f.minFrameDurationInMS());
    std::printf("rects (%zu):\n", f.rects().size());
    for (std::size_t i = 0; i < f.rects().size(); ++i) {
        const auto& r = f.rects()[i];
        std::printf("  %zu: x=%d y=%d w=%d h=%d oX=%d oY=%d sheet=%d\n", i, r.x, r.y, r.w, r.h, r.oX, r.oY, r.sheet);
    }
    for (std::size_t i = 0; i < f.sheets().size(); ++i) {
        const auto& s = f.sheets()[i];
        std::printf("sheet %zu: %u x %u, %u bytes per pixel\n", i, s.width, s.height, s.bytesPerPixel);
    }
    for (std::size_t i = 0; i < f.palettedBlocks().size(); ++i) {
        const auto& b = f.palettedBlocks()[i];
        std::printf("paletted block %zu: %d x %d, ibits=%d, %d frames, %u bytes\n", i, b.width(), b.height(), b.ibits(),
            b.frameCount(), b.length());
    }
    std::printf("states (%zu):\n", f.states().size());
    // The index printed here is also accepted by render's --state when it matches no state name.
    for (std::size_t i = 0; i < f.states().size(); ++i) {
        const auto& s = f.states()[i];
        std::printf(
            "  %zu \"%s\": baseFrame=%d animations=%s", i, s.key.c_str(), s.baseFrame, list(s.animations).c_str());
        // Registrations are keyed by state index; a state without one gets no registration text.
        auto reg = f.registrations().find(int(i));
        if (reg != f.registrations().end())
            std::printf(" registration=(%d,%d)", reg->second.first, reg->second.second);
        std::printf("\n");
    }
    std::printf("animations (%zu):\n", f.animations().size());
    for (std::size_t i = 0; i < f.animations().size(); ++i) {
        const auto& a = f.animations()[i];
        std::printf("  %zu \"%s\": frames=%s durations=%s total=%lld ms\n", i, a.key.c_str(), list(a.frames).c_str(),
            list(a.durations).c_str(), static_cast<long long>(a.totalDuration));
    }
    return 0;
}

// Straight-alpha RGBA from a bitmap of either depth (both hold premultiplied colour).
Picture toPicture(const BitmapData& bitmap)
{
    // A reduced bitmap keeps its picture's own size; only the block it holds is drawn.
    const std::uint32_t w = std::min(bitmap.imageWidth, bitmap.width);
    const std::uint32_t h = std::min(bitmap.imageHeight, bitmap.height);
    Picture p(w, h);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            Colour c;
            if (bitmap.bytesPerPixel == 4) {
                const std::uint8_t* q = bitmap.pixel32(x, y);
                c = { q[0], q[1], q[2], q[3] };
            } else {
                // Four bits per channel with red at the top. Multiplying by 17 spreads 0..15
                // evenly over 0..255, so 0xF80F becomes 255, 136, 0, 255.
                const std::uint16_t v = bitmap.pixel16(x, y);
                c = { std::uint8_t((v >> 12 & 15) * 17), std::uint8_t((v >> 8 & 15) * 17),
                    std::uint8_t((v >> 4 & 15) * 17), std::uint8_t((v & 15) * 17) };
            }
            // Undoes the premultiplication: red 64 at alpha 128 becomes 64 * 255 / 128 = 127.
            // Alpha 0 would divide by zero and alpha 255 would change nothing, so both are
            // skipped. The cap holds a channel that is larger than its alpha within a byte.
            if (c[3] != 0 && c[3] != 255)
                for (int ch = 0; ch < 3; ++ch)
                    c[std::size_t(ch)] = std::uint8_t(std::min(255, c[std::size_t(ch)] * 255 / c[3]));
            p.set(int(x), int(y), c);
        }
    }
    return p;
}

// A missing -o or a bad --time or --frame ends with 2 before the art is read; failures from
// loading onward end with 1.
int render(const Arguments& args)
{
    auto out = args.options.find("-o");
    if (out == args.options.end())
        return usage();
    long long time = 0, frame = -1;
    if (!number(args, "--time", time) || !number(args, "--frame", frame))
        return 2;
    auto art = loadArt(args);
    if (!art) {
        std::fprintf(stderr, "%s\n", art.error().c_str());
        return 1;
    }
    BuildingFile& f = **art;
    int state = 0;
    if (auto s = args.options.find("--state"); s != args.options.end()) {
        // Names go first, so a state named "3" wins over the state at index 3. Text that is
        // neither a name nor a number is an error.
        state = f.stateIndex(s->second);
        if (state < 0) {
            try {
                state = std::stoi(s->second);
            } catch (...) {
                std::fprintf(stderr, "no state \"%s\"\n", s->second.c_str());
                return 1;
            }
        }
    }
    RenderInfo info;
    info.state = state;
    // A frame of 0 or more wins over --time. Without --frame, or with a negative one, the time
    // decides, and it defaults to 0.
    Status filled
        = frame >= 0 ? f.renderInfoForFrame(info, int(frame), state) : f.renderInfoFromCommonTime(info, time, state);
    if (!filled) {
        std::fprintf(stderr, "%s\n", filled.error().c_str());
        return 1;
    }
    auto bitmap = f.compositeFrame(info, false);
    if (!bitmap) {
        std::fprintf(stderr, "%s\n", bitmap.error().c_str());
        return 1;
    }
    // The bitmap holds premultiplied colour while Picture is straight alpha, so it has to be
    // converted before encoding.
    auto png = toPicture(*bitmap).encodePNG();
    if (!png || !writeFile(out->second, *png)) {
        std::fprintf(stderr, "cannot write %s\n", out->second.c_str());
        return 1;
    }
    std::printf("state %d frames %s: %u x %u -> %s\n", state, list(info.frames).c_str(), bitmap->imageWidth,
        bitmap->imageHeight, out->second.c_str());
    return 0;
}

// The description is read and encoded in memory before the output is opened, so an error in either
// step leaves an existing output file as it was.
int make(const Arguments& args)
{
    auto out = args.options.find("-o");
    if (out == args.options.end())
        return usage();
    auto description = BldDescriptionReader::readFile(args.positional[0]);
    if (!description) {
        std::fprintf(stderr, "%s: %s\n", args.positional[0].c_str(), description.error().c_str());
        return 1;
    }
    auto bytes = BldWriter::write(*description);
    if (!bytes) {
        std::fprintf(stderr, "%s\n", bytes.error().c_str());
        return 1;
    }
    if (!writeFile(out->second, *bytes)) {
        std::fprintf(stderr, "cannot write %s\n", out->second.c_str());
        return 1;
    }
    // The .bld is already on disk here. A refused or failed sheet ends with 1 but does not remove
    // it.
    if (auto sheetOut = args.options.find("--sheet-out"); sheetOut != args.options.end()) {
        if (description->version == 7 || description->stateful) {
            std::fprintf(stderr, "--sheet-out: version-7 art has no sheet\n");
            return 1;
        }
        auto sheet = BldWriter::encodeSheet(*description);
        if (!sheet || !writeFile(sheetOut->second, *sheet)) {
            std::fprintf(stderr, "cannot write %s\n", sheetOut->second.c_str());
            return 1;
        }
    }
    std::printf("%s: %zu bytes\n", out->second.c_str(), bytes->size());
    return 0;
}

} // namespace

// Help asked for by name goes to standard output with 0; wrong usage goes to standard error with
// 2. The sessions object is declared first, so it outlives whatever the commands create.
int main(int argc, char** argv)
{
    // This program runs no game: the floors it asks answer from standalone sessions of its own.
    tessaly::StandaloneSessions standalone;
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 3)
        return usage();
    const std::string command = argv[1];
    Arguments args;
    // Exactly one file must be named, which is what lets the commands read positional[0] without a
    // check.
    if (!parseArguments(argc, argv, args) || args.positional.size() != 1)
        return usage();
    if (command == "dump")
        return dump(args);
    if (command == "render")
        return render(args);
    if (command == "make")
        return make(args);
    return usage();
}
