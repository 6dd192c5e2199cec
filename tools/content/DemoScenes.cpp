#include "DemoScenes.h"

#include "DemoStories.h"
#include "PngCanvas.h"
#include "XmlEscape.h"

#include <cstdint>
#include <string>

namespace tessaly::content {

namespace {

constexpr int kBackgroundWidth = 512;
constexpr int kBackgroundHeight = 384;

// A small deterministic hash of the scene name, to vary colours and places between scenes.
std::uint32_t seedOf(std::string_view name)
{
    std::uint32_t hash = 2166136261u;
    for (char c : name)
        hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
    return hash;
}

Rgba tint(std::uint32_t seed, int shift, std::uint8_t base)
{
    const auto part = [&](int s) { return static_cast<std::uint8_t>(base + ((seed >> s) & 0x3F)); };
    return { part(shift), part(shift + 6), part(shift + 12), 255 };
}

std::string background(std::uint32_t seed)
{
    PngCanvas canvas(kBackgroundWidth, kBackgroundHeight);
    canvas.verticalGradient(tint(seed, 0, 120), tint(seed, 8, 40));
    // A floor, a window and a shelf: enough shapes to hide things among.
    canvas.fillRect(0, 280, kBackgroundWidth, 104, tint(seed, 4, 60));
    canvas.fillRect(320, 40, 140, 110, { 200, 220, 240, 255 });
    canvas.fillRect(388, 40, 4, 110, { 90, 70, 50, 255 });
    canvas.fillRect(40, 150, 200, 10, { 110, 80, 50, 255 });
    canvas.fillTriangle(60, 280, 160, 180, 260, 280, tint(seed, 10, 80));
    return canvas.png();
}

std::string vase(std::uint32_t seed)
{
    PngCanvas canvas(32, 48);
    canvas.fillEllipse(16, 30, 14, 16, tint(seed, 2, 150));
    canvas.fillRect(11, 4, 10, 14, tint(seed, 2, 120));
    return canvas.png();
}

std::string fan(std::uint32_t seed)
{
    PngCanvas canvas(48, 32);
    canvas.fillTriangle(24, 31, 0, 4, 47, 4, tint(seed, 5, 170));
    canvas.fillEllipse(24, 28, 4, 3, { 60, 40, 20, 255 });
    return canvas.png();
}

// One frame of the lantern's flicker: the flame grows with the frame.
std::string lantern(std::uint32_t seed, int frame)
{
    PngCanvas canvas(32, 40);
    canvas.fillEllipse(16, 22, 13, 15, { 200, 30, 30, 255 });
    canvas.fillRect(12, 2, 8, 6, { 60, 40, 20, 255 });
    canvas.fillEllipse(16, 22, 3 + frame * 2, 4 + frame * 2, { 255, 220, 90, 255 });
    return canvas.png();
}

std::string definition(std::string_view name)
{
    const std::string scene = escapeXmlText(name);
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Scene name=\"" + scene + "\">\n";
    xml += "  <Node name=\"bg_" + scene
        + "\" frameid=\"0\" rotation=\"0\" pivot=\"0,0\" pos=\"0,0\" offset=\"0,0\" "
          "dimension=\"1024,768\">\n";
    xml += "    <ImageFrames length=\"1\" url=\"bg_\" ext=\"png\"/>\n";
    xml += "    <Node name=\"instance1_vase_instance1\" frameid=\"0\" rotation=\"0\" pivot=\"16,24\" pos=\"120,250\" "
           "offset=\"-16,-24\" dimension=\"32,48\">\n";
    xml += "      <ImageFrames length=\"1\" url=\"vase_\" ext=\"png\"/>\n    </Node>\n";
    xml += "    <Node name=\"instance2_fan_instance1\" frameid=\"0\" rotation=\"15\" pivot=\"24,16\" pos=\"700,160\" "
           "offset=\"-24,-16\" dimension=\"48,32\">\n";
    xml += "      <ImageFrames length=\"1\" url=\"fan_\" ext=\"png\"/>\n";
    xml += "      <animation>\n        <track type=\"frame_transformation\" length=\"1200\" startTime=\"0\" "
           "loop=\"true\" posEnabled=\"false\" rotationEnabled=\"true\" interval=\"100\">\n";
    for (int i = 0; i < 4; ++i)
        xml += "          <sample pos=\"0,0\" rotation=\"" + std::to_string(i * 10 - 15) + "\" frame=\""
            + std::to_string(i) + "\"/>\n";
    xml += "        </track>\n      </animation>\n    </Node>\n";
    xml += "    <Node name=\"instance3_anim_lantern_instance1\" frameid=\"0\" rotation=\"0\" pivot=\"16,20\" "
           "pos=\"860,420\" offset=\"-16,-20\" dimension=\"32,40\">\n";
    xml += "      <ImageFrames length=\"3\" url=\"lantern_\" ext=\"png\"/>\n";
    xml += "      <animation>\n        <track type=\"frame_sequence\" length=\"900\" startTime=\"0\" loop=\"true\" "
           "posEnabled=\"false\" rotationEnabled=\"false\" interval=\"300\" definite_interval=\"0|300|600\"/>\n"
           "      </animation>\n    </Node>\n";
    xml += "  </Node>\n</Scene>\n";
    return xml;
}

} // namespace

std::string DemoScenes::archiveKey(std::string_view sceneName)
{
    return "scenes/" + std::string(sceneName) + ".zip";
}

std::vector<ZipWriter::Entry> DemoScenes::sceneFiles(std::string_view sceneName)
{
    const std::uint32_t seed = seedOf(sceneName);
    std::vector<ZipWriter::Entry> files;
    files.push_back({ std::string(kDefinitionFile), definition(sceneName) });
    files.push_back({ "bg_0.png", background(seed) });
    files.push_back({ "vase_0.png", vase(seed) });
    files.push_back({ "fan_0.png", fan(seed) });
    for (int frame = 0; frame < 3; ++frame)
        files.push_back({ "lantern_" + std::to_string(frame) + ".png", lantern(seed, frame) });
    return files;
}

Result<std::string> DemoScenes::archive(std::string_view sceneName)
{
    // A folder entry first, then the files under the top folder named after the scene.
    std::vector<ZipWriter::Entry> entries;
    entries.push_back({ std::string(sceneName) + "/", {}, 040755 });
    for (ZipWriter::Entry& file : sceneFiles(sceneName)) {
        file.name = std::string(sceneName) + "/" + file.name;
        entries.push_back(std::move(file));
    }
    return ZipWriter::write(entries);
}

Status DemoScenes::addTo(ContentBuilder& builder)
{
    for (const DemoScene& scene : demoScenes()) {
        auto zipped = archive(scene.name);
        if (!zipped)
            return Status::failure("scene archive " + std::string(scene.name) + ": " + zipped.error());
        if (Status added = builder.addAsset(archiveKey(scene.name), std::move(zipped).value()); !added)
            return added;
    }
    return {};
}

} // namespace tessaly::content
