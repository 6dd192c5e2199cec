#pragma once

#include "ContentBuilder.h"
#include "foundation/Result.h"

#include <string_view>

namespace tessaly::content {

// The game's sounds, synthesised: a short phrase for every effect the game plays by key, the
// garden's music loop ("Music.mp3") and a scene's loading loop ("timetravel.mp3") in the bundle, and a scene's streamed
// music under "Sounds/scene_background_music.mp3". Encoded to mp3 with lame; without lame the files carry the same
// sounds as WAV data, which the audio layer reads by their content too.
class DemoSounds {
public:
    static Status addTo(ContentBuilder& builder);
    static constexpr std::string_view kSceneMusicKey = "Sounds/scene_background_music.mp3";
};

} // namespace tessaly::content
