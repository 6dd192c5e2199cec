/*
 * Builds the content of two tiny fixture scenes from constants: a definition in XML, one flat PNG
 * swatch per picture, and the item names and Chinese titles that go with them. files() is the
 * entry that ties it together, since it asks definitionXml() for the XML and then adds pictures
 * whose names must match the url, frame number and ext written there. itemNames() and title() are
 * separate hand-kept tables, not derived from the XML, so a change to a node has to be carried
 * over to them by hand. The functions keep no state between calls, and a scene name other than
 * kParadox is treated as kScene.
 */
#include "FixtureScenes.h"

#include "PngCanvas.h"

namespace tessaly::content {

namespace {

// A few pixels of one colour: enough to tell the pictures apart.
std::string swatch(Rgba colour, int size = 4)
{
    PngCanvas canvas(size, size, colour);
    return canvas.png();
}

// A picture's file name is its url, the frame number, a dot and ext, so length="5" with
// url="vase_" needs vase_0.png to vase_4.png from files(). The spoon and the plate reuse the key's
// url and need no pictures of their own, and bg_shadow has no ImageFrames and so no file. The
// numbers inside the node names are not the item numbers: instance5_junk_instance1 is listed by
// itemNames() as junk_6.
constexpr const char* kSceneDefinition = R"(<?xml version="1.0" encoding="UTF-8"?>
<Scene name="fx_scene">
  <Node name="bg_fx" frameid="0" rotation="0" pivot="0,0" pos="0,0" offset="0,0" dimension="1024,768">
    <ImageFrames length="1" url="bg_" ext="png"/>
    <Node name="instance1_Vase_instance1" frameid="2" rotation="0" pivot="8,8" pos="300,200" offset="-8,-8" dimension="16,16">
      <ImageFrames length="5" url="vase_" ext="png"/>
      <animation>
        <track type="frame_sequence" length="500" startTime="0" loop="false" posEnabled="false" rotationEnabled="false" interval="100"/>
        <track type="frame_transformation" length="1000" startTime="300" loop="false" posEnabled="TRUE" rotationEnabled="true" interval="100">
          <sample pos="0,0" rotation="0" frame="0"/>
          <sample pos="1,0" rotation="10" frame="1"/>
          <sample pos="2,0" rotation="20" frame="2"/>
          <sample pos="3,0" rotation="30" frame="3"/>
        </track>
      </animation>
      <Node name="instance2_cup_instance1" frameid="0" rotation="0" pivot="4,4" pos="10,20" offset="-4,-4" dimension="8,8">
        <ImageFrames length="1" url="cup_" ext="png"/>
        <Node name="instance3_KEY_instance1" frameid="0" rotation="0" pivot="2,2" pos="5,5" offset="-2,-2" dimension="4,4">
          <ImageFrames length="1" url="key_" ext="png"/>
        </Node>
        <Node name="instance8_spoon_instance1" frameid="0" pos="1,1" offset="0,0" dimension="4,4">
          <ImageFrames length="1" url="key_" ext="png"/>
        </Node>
        <Node name="instance9_plate_instance1" frameid="0" pos="2,2" offset="0,0" dimension="4,4">
          <ImageFrames length="1" url="key_" ext="png"/>
        </Node>
      </Node>
    </Node>
    <Node name="instance4_anim_Lamp_instance1" frameid="0" rotation="0" pivot="8,8" pos="600,300" offset="-8,-8" dimension="16,16">
      <ImageFrames length="3" url="lamp_" ext="png"/>
      <animation>
        <track type="frame_sequence" length="600" startTime="0" loop="true" interval="200" definite_interval="0|200|400"/>
        <track type="frame_transformation" length="600" startTime="0" loop="true" posEnabled="false" rotationEnabled="false" interval="100"/>
      </animation>
    </Node>
    <Node name="timecap" frameid="0" rotation="0" pivot="8,8" pos="980,40" offset="-8,-8" dimension="16,16">
      <ImageFrames length="1" url="timecap_" ext="png"/>
    </Node>
    <Node name="instance5_junk_instance1" frameid="0" rotation="0" pivot="8,8" pos="100,600" offset="-8,-8" dimension="16,16">
      <ImageFrames length="1" url="junk_" ext="png"/>
    </Node>
    <Node name="instance6_rotor_instance1" frameid="0" rotation="90" pivot="8,8" pos="800,600" offset="-8,-8" dimension="16,16">
      <ImageFrames length="1" url="rotor_" ext="png"/>
      <Sparkle colour="gold"/>
      <animation>
        <track type="frame_transformation" length="1000" startTime="0" loop="true" posEnabled="false" rotationEnabled="false" interval="100"/>
      </animation>
    </Node>
    <Node name="bg_shadow" frameid="0" rotation="0" pivot="0,0" pos="500,700" offset="-16,-4" dimension="32,8">
      <animation>
        <track type="frame_transformation" length="1000" startTime="0" interval="100"/>
      </animation>
    </Node>
  </Node>
  <Node name="bg_unused" frameid="0" rotation="0" pivot="0,0" pos="0,0" offset="0,0" dimension="1024,768">
    <ImageFrames length="1" url="bg_" ext="png"/>
    <Node name="instance7_fan_instance1" frameid="0" rotation="0" pivot="8,8" pos="150,150" offset="-8,-8" dimension="16,16">
      <ImageFrames length="1" url="fan_" ext="png"/>
    </Node>
  </Node>
</Scene>
)";

// The order matters: it fixes the rows in paradoxDefinition() and the shades in files(), and
// itemNames() repeats it as a literal list ending in mask_5. An added object needs an entry there
// and in title() too.
constexpr std::string_view kTwins[] = { "bell", "coin", "fish", "kite", "mask" };

// Writes one node per object and side, ten in total, in two passes over kTwins. Both nodes of a
// pair name the same url, so one picture serves the left and the right twin.
std::string paradoxDefinition()
{
    std::string xml
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Scene name=\"fx_paradox\">\n"
          "  <Node name=\"bg_paradox\" frameid=\"0\" rotation=\"0\" pivot=\"0,0\" pos=\"0,0\" "
          "offset=\"0,0\" dimension=\"1024,768\">\n    <ImageFrames length=\"1\" url=\"bg_\" ext=\"png\"/>\n";
    // Counts on across both sides to keep the node names unique: the left bell is instance1, the
    // left mask instance5 and the right bell instance6.
    int index = 1;
    for (int side = 0; side < 2; ++side) {
        // Starts again at 100 for the second side, so that twins share a row: the bells stand at
        // 100,100 and 700,100, the masks at 100,580 and 700,580.
        int y = 100;
        for (std::string_view object : kTwins) {
            const std::string name = "instance" + std::to_string(index++) + "_" + std::string(object) + "_instance1";
            xml += "    <Node name=\"" + name + "\" frameid=\"0\" rotation=\"0\" pivot=\"8,8\" pos=\""
                + std::to_string(side == 0 ? 100 : 700) + "," + std::to_string(y)
                + "\" offset=\"-8,-8\" dimension=\"16,16\">\n      <ImageFrames length=\"1\" url=\""
                + std::string(object) + "_\" ext=\"png\"/>\n    </Node>\n";
            y += 120;
        }
    }
    // The timecap stands once, outside the pairs, at the same position as in the other scene.
    xml += "    <Node name=\"timecap\" frameid=\"0\" rotation=\"0\" pivot=\"8,8\" pos=\"980,40\" offset=\"-8,-8\" "
           "dimension=\"16,16\">\n      <ImageFrames length=\"1\" url=\"timecap_\" ext=\"png\"/>\n    </Node>\n";
    return xml + "  </Node>\n</Scene>\n";
}

} // namespace

std::string FixtureScenes::definitionXml(std::string_view scene)
{
    return scene == kParadox ? paradoxDefinition() : std::string(kSceneDefinition);
}

// The pictures are named flat, without folders, exactly as the definition's url values spell them,
// in lower case even where a node name has capitals.
std::vector<ZipWriter::Entry> FixtureScenes::files(std::string_view scene)
{
    std::vector<ZipWriter::Entry> files;
    files.push_back({ "scene_definition.xml", definitionXml(scene) });
    files.push_back({ "bg_0.png", swatch({ 200, 200, 190, 255 }, 8) });
    files.push_back({ "timecap_0.png", swatch({ 250, 250, 250, 255 }) });
    // The definition, backdrop and timecap above belong to both scenes; from here on the two lists
    // differ.
    if (scene == kParadox) {
        // Gives the objects red values of 40, 80, 120, 160 and 200, so the swatches differ. The
        // value is 8 bits wide: a sixth object would still get 240, but a seventh would wrap round
        // to 24.
        std::uint8_t shade = 40;
        for (std::string_view object : kTwins) {
            files.push_back({ std::string(object) + "_0.png", swatch({ shade, 90, 160, 255 }) });
            shade = static_cast<std::uint8_t>(shade + 40);
        }
        return files;
    }
    // Five frames to match the vase's length="5", with red at 0, 40, 80, 120 and 160, so a wrong
    // frame shows by its colour.
    for (int frame = 0; frame < 5; ++frame)
        files.push_back({ "vase_" + std::to_string(frame) + ".png",
            swatch({ static_cast<std::uint8_t>(40 * frame), 0, 200, 255 }) });
    // Three frames to match the lamp's length="3", with green at 0, 80 and 160.
    for (int frame = 0; frame < 3; ++frame)
        files.push_back({ "lamp_" + std::to_string(frame) + ".png",
            swatch({ 250, static_cast<std::uint8_t>(80 * frame), 0, 255 }) });
    files.push_back({ "cup_0.png", swatch({ 240, 240, 240, 255 }) });
    // Serves three nodes: the key, the spoon and the plate.
    files.push_back({ "key_0.png", swatch({ 220, 180, 40, 255 }) });
    files.push_back({ "fan_0.png", swatch({ 200, 40, 40, 255 }) });
    files.push_back({ "rotor_0.png", swatch({ 40, 160, 60, 255 }) });
    // Plain text under a picture's name, on purpose not PNG data: whatever decodes this scene's
    // pictures meets one that fails.
    files.push_back({ "junk_0.png", "this is not a picture" });
    return files;
}

// The trailing number is the place in the list, counted from 1, and not the instance number of the
// node. The anim_Lamp node accounts for two entries, lamp_4 and anim_lamp_5, which is why junk,
// instance5 in the XML, comes out as junk_6.
std::vector<std::string> FixtureScenes::itemNames(std::string_view scene)
{
    if (scene == kParadox)
        return { "bell_1", "coin_2", "fish_3", "kite_4", "mask_5" };
    return { "vase_1", "cup_2", "Key_3", "lamp_4", "anim_lamp_5", "junk_6", "rotor_7", "fan_8" };
}

// Looks the object up by its bare name, without the item number, and compares case exactly: "Key"
// finds its titles, while "key" falls through to the end.
std::pair<std::string, std::string> FixtureScenes::title(std::string_view object)
{
    static const std::pair<std::string_view, std::pair<const char*, const char*>> kTitles[] = {
        { "vase", { "花瓶", "花瓶" } },
        { "cup", { "茶杯", "茶杯" } },
        { "Key", { "钥匙", "鑰匙" } },
        { "lamp", { "油灯", "油燈" } },
        { "junk", { "杂物", "雜物" } },
        { "rotor", { "风车", "風車" } },
        { "fan", { "扇子", "扇子" } },
        { "bell", { "铃铛", "鈴鐺" } },
        { "coin", { "铜钱", "銅錢" } },
        { "fish", { "金鱼", "金魚" } },
        { "kite", { "风筝", "風箏" } },
        { "mask", { "面具", "面具" } },
    };
    for (const auto& [key, names] : kTitles) {
        if (key == object)
            return { names.first, names.second };
    }
    // An object without an entry gets its own name as both titles, so the result is not empty
    // unless the name was.
    return { std::string(object), std::string(object) };
}

} // namespace tessaly::content
