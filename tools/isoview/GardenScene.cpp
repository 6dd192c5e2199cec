/*
 * Turns the JSON text of a garden into a GardenScene and stops at the first value that breaks a
 * rule. load reads a file and passes its bytes to parse, which goes through grid, device, size,
 * camera and buildings in that order. The grid has to come first, because building() bounds
 * footprints by it. The helpers integer, number and text write their result only on success, so an
 * optional key that is left out keeps the default already in the struct. Error texts grow on the
 * way up: helper, then section, then file name.
 */
#include "GardenScene.h"

#include "foundation/FileUtils.h"

#include <nlohmann/json.hpp>

namespace tessaly::isoview {

namespace {

using Json = nlohmann::json;
using R = Result<GardenScene>;

// Accepts low and high themselves. An absent optional key counts as success and leaves out as the
// caller set it.
Status integer(const Json& object, const char* name, int low, int high, int& out, bool required)
{
    if (!object.contains(name)) {
        if (required)
            return Status::failure(std::string("\"") + name + "\" is missing");
        return {};
    }
    const Json& value = object.at(name);
    // The JSON type decides, not the value: 3.0 is stored as a floating-point number and is
    // refused, 3 is accepted.
    if (!value.is_number_integer())
        return Status::failure(std::string("\"") + name + "\" must be a whole number");
    // Read wide and compare before narrowing: 4294967297 cast straight to int would become 1 and
    // pass a range of 1 .. 64.
    const auto n = value.get<long long>();
    if (n < low || n > high)
        return Status::failure(
            std::string("\"") + name + "\" must lie in " + std::to_string(low) + " .. " + std::to_string(high));
    out = int(n);
    return {};
}

// Has no required flag: a missing key is success here, and out keeps its default.
Status number(const Json& object, const char* name, float low, float high, float& out)
{
    if (!object.contains(name))
        return {};
    const Json& value = object.at(name);
    if (!value.is_number())
        return Status::failure(std::string("\"") + name + "\" must be a number");
    const double n = value.get<double>();
    // Written as a negated "inside" test, because a NaN compares false with both bounds and would
    // slip through "n < low || n > high".
    if (!(n >= low && n <= high))
        return Status::failure(std::string("\"") + name + "\" is out of range");
    out = float(n);
    return {};
}

// An empty string counts as present and is accepted; a caller that needs content has to test for
// it, as building() does for "art".
Status text(const Json& object, const char* name, std::string& out, bool required)
{
    if (!object.contains(name)) {
        if (required)
            return Status::failure(std::string("\"") + name + "\" is missing");
        return {};
    }
    if (!object.at(name).is_string())
        return Status::failure(std::string("\"") + name + "\" must be text");
    out = object.at(name).get<std::string>();
    return {};
}

// Leaves the enclosing function on failure, so it works only where a string named where is in
// scope and the function returns R. The do/while wrapper makes it a single statement that takes a
// semicolon.
#define SCENE_TRY(expr)                                                                                                \
    do {                                                                                                               \
        if (Status s_ = (expr); !s_)                                                                                   \
            return R::failure(where + s_.error());                                                                     \
    } while (0)

// Needs the grid size already filled in: on a grid 10 cells wide, a width of 10 passes and 11 is
// refused. Its errors carry the entry's position, such as "buildings[2]: ", so the caller adds
// nothing.
Result<SceneBuilding> building(const Json& entry, int index, const GardenScene& scene)
{
    using B = Result<SceneBuilding>;
    const std::string where = "buildings[" + std::to_string(index) + "]: ";
    if (!entry.is_object())
        return B::failure(where + "must be an object");
    SceneBuilding b;
    auto check = [&](Status s) { return s ? Status {} : Status::failure(where + s.error()); };
    if (Status s = check(text(entry, "art", b.art, true)); !s)
        return B::failure(s.error());
    // Art keys name files of the content folder: they must stay inside it.
    const std::string_view path = b.art.starts_with("bundle_") ? std::string_view(b.art).substr(7) : b.art;
    // The joined path is only tested, not kept. "bundle_img/a.bld" is checked as "img/a.bld",
    // while b.art keeps its prefix.
    if (path.empty() || !safeJoin("content", path))
        return B::failure(where + "\"art\" must be a relative path inside the content folder");
    // Set before the optional "key" is read, so that a missing key leaves the art address in
    // place.
    b.key = b.art;
    // The braced list is evaluated in full, left to right, before the loop body runs; the loop
    // then reports the first failure in that order. x and z run from -64 to 128, so a building may
    // stand outside the grid.
    for (Status s :
        { check(text(entry, "key", b.key, false)), check(integer(entry, "width", 1, scene.gridWidth, b.width, false)),
            check(integer(entry, "height", 1, scene.gridHeight, b.height, false)),
            check(integer(entry, "x", -GardenScene::kMaxGridSide, 2 * GardenScene::kMaxGridSide, b.x, true)),
            check(integer(entry, "z", -GardenScene::kMaxGridSide, 2 * GardenScene::kMaxGridSide, b.z, true)),
            check(integer(entry, "type", 0, 1000, b.type, false)) }) {
        if (!s)
            return B::failure(s.error());
    }
    if (entry.contains("flip")) {
        if (!entry.at("flip").is_boolean())
            return B::failure(where + "\"flip\" must be true or false");
        b.flip = entry.at("flip").get<bool>();
    }
    // A missing "state" falls through the comparisons as "built". The match is exact, so "Built"
    // is an error.
    std::string state = "built";
    if (Status s = check(text(entry, "state", state, false)); !s)
        return B::failure(s.error());
    if (state == "construction")
        b.underConstruction = true;
    else if (state != "built")
        return B::failure(where + "\"state\" must be \"built\" or \"construction\"");
    return b;
}

} // namespace

// Keys it does not know are ignored, so a misspelt optional key silently leaves its default.
Result<GardenScene> GardenScene::parse(std::string_view jsonText)
{
    // The last argument turns exceptions off: bad text gives a discarded value, which has to be
    // tested before any other use.
    Json json = Json::parse(jsonText.begin(), jsonText.end(), nullptr, false);
    if (json.is_discarded())
        return R::failure("the garden is not valid JSON");
    if (!json.is_object())
        return R::failure("the garden must be a JSON object");
    GardenScene scene;
    // The section name that SCENE_TRY puts before an error; it is set anew at the start of each
    // section that uses the macro.
    std::string where;

    if (!json.contains("grid") || !json.at("grid").is_object())
        return R::failure("\"grid\" {\"width\", \"height\"} is missing");
    where = "grid: ";
    SCENE_TRY(integer(json.at("grid"), "width", 1, kMaxGridSide, scene.gridWidth, true));
    SCENE_TRY(integer(json.at("grid"), "height", 1, kMaxGridSide, scene.gridHeight, true));

    if (json.contains("device")) {
        where = "";
        if (!json.at("device").is_string())
            return R::failure("\"device\" must be text");
        auto kind = DeviceInfo::parseScreenKind(json.at("device").get<std::string>());
        if (!kind)
            return R::failure("\"device\" must be \"pad\", \"phone\" or \"retina\"");
        scene.device = *kind;
    }
    // Each side may be given alone: a size with only "width": 800 gives a picture of 800 x 768.
    if (json.contains("size")) {
        where = "size: ";
        if (!json.at("size").is_object())
            return R::failure("\"size\" must be an object");
        SCENE_TRY(integer(json.at("size"), "width", kMinPictureSide, kMaxPictureSide, scene.pictureWidth, false));
        SCENE_TRY(integer(json.at("size"), "height", kMinPictureSide, kMaxPictureSide, scene.pictureHeight, false));
    }
    if (json.contains("camera")) {
        where = "camera: ";
        const Json& camera = json.at("camera");
        if (!camera.is_object())
            return R::failure("\"camera\" must be an object");
        // zoom is an optional, and empty means the device's start zoom. The key is tested here so
        // that the optional is filled only when a value was given.
        if (camera.contains("zoom")) {
            float zoom = 1;
            SCENE_TRY(number(camera, "zoom", 0.1f, 10, zoom));
            scene.zoom = zoom;
        }
        SCENE_TRY(number(camera, "x", -100000, 100000, scene.cameraX));
        SCENE_TRY(number(camera, "y", -100000, 100000, scene.cameraY));
    }
    if (json.contains("buildings")) {
        if (!json.at("buildings").is_array())
            return R::failure("\"buildings\" must be a list");
        // Counts from 0 and includes the failing entry, so the index in a message matches the
        // position in the JSON list.
        int index = 0;
        for (const Json& entry : json.at("buildings")) {
            auto b = building(entry, index++, scene);
            if (!b)
                return R::failure(b.error());
            scene.buildings.push_back(std::move(b).value());
        }
    }
    return scene;
}

// Puts the file name before read errors and parse errors alike, as in: garden.json: grid: "width"
// is missing.
Result<GardenScene> GardenScene::load(const std::filesystem::path& file)
{
    auto bytes = readFile(file);
    if (!bytes)
        return R::failure(file.string() + ": " + bytes.error());
    // The view borrows from bytes, which outlives the call; the scene keeps its own copies of the
    // strings.
    auto scene = parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!scene)
        return R::failure(file.string() + ": " + scene.error());
    return scene;
}

} // namespace tessaly::isoview
