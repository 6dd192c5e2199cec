#pragma once

#include "ZipWriter.h"

#include <string>
#include <string_view>
#include <vector>

namespace tessaly::content {

// Two small scenes that tests and people can check by hand, served like the demo scenes but in
// no chapter. "fx_scene": tiny pictures (one of them garbage), two top-level nodes, a chain with
// dropped siblings, a "timecap", mixed-case names, an animated vase (frames and samples) and
// lamp (definite intervals), a rotated clip, flags in upper case and an unknown element.
// "fx_paradox": five twins at x 100 and 700 and a "timecap".
class FixtureScenes {
public:
    static constexpr std::string_view kScene = "fx_scene";
    static constexpr std::string_view kParadox = "fx_paradox";
    static constexpr int kSceneMission = 9001;
    static constexpr int kParadoxMission = 9002;
    static constexpr int kSceneSid = 901;
    static constexpr int kParadoxSid = 902;

    static std::vector<std::string_view> names() { return { kScene, kParadox }; }
    static std::string definitionXml(std::string_view scene);
    static std::vector<ZipWriter::Entry> files(std::string_view scene);
    // The item names of the scene's record, in record order.
    static std::vector<std::string> itemNames(std::string_view scene);
    // Chinese names of the items' objects (simplified, traditional).
    static std::pair<std::string, std::string> title(std::string_view object);
};

} // namespace tessaly::content
