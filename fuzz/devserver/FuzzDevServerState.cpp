// The local server's state file (--state) as it reads one at start: the file through StateFile,
// the shape and amounts check, and the player, social and store states restored from it. A state
// the check takes is written back as the server would and must pass the check again: what the
// server saves it can always read.
#include "AmfJson.h"
#include "PlayerState.h"
#include "SavedState.h"
#include "SocialState.h"
#include "StateFile.h"
#include "StoreState.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

using namespace tessaly;
using namespace tessaly::devserver;

const std::filesystem::path& stateFile()
{
    // In memory where the system has it: the file is written anew for every input.
    const std::filesystem::path folder = std::filesystem::is_directory("/dev/shm")
        ? std::filesystem::path("/dev/shm")
        : std::filesystem::temp_directory_path();
    static const std::filesystem::path path = folder / ("fuzz-devserver-state-" + std::to_string(getpid()) + ".json");
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream file(stateFile(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!file)
            std::abort();
    }
    const auto read = StateFile(stateFile()).read();
    if (!read || !*read || !checkSavedState(**read))
        return 0;
    const Value& saved = **read;
    PlayerState player;
    // The definitions come from the content's bootstrap record; an empty one stands in for it.
    if (saved["player"]["seeded"].asBool() && !player.seed(Value::dictionary({ { "user", Value::dictionary({}) } })))
        std::abort();
    player.restore(saved["player"]);
    SocialState social;
    social.restore(saved["social"]);
    StoreState store;
    store.restore(saved["store"]);

    const Value again
        = Value::dictionary({ { "player", player.saved() }, { "social", social.saved() }, { "store", store.saved() } });
    auto json = AmfJson::fromValue(again);
    if (!json)
        return 0;
    auto reread = AmfJson::toValue(AmfJson::Json::parse(json->dump()));
    if (!reread)
        std::abort();
    if (Status checked = checkSavedState(*reread); !checked) {
        std::fprintf(stderr, "the state written back is refused: %s\n", checked.error().c_str());
        std::abort();
    }
    // What a start does next with the player: the clock's energy and a login.
    player.regainEnergy(1'400'000'000);
    player.recordLogin(1'400'000'000);
    player.updateDailyBonusCount(Value::array({ Value("1"), Value("1") }), 1'400'000'000, Value());
    return 0;
}
