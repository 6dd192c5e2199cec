// The quest dialogue files: a character dialogue's XML read into its steps.
#include "quests/ActionInterstitialsGetTexts.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const tessaly::Value steps = tessaly::ActionInterstitialsGetTexts::parseDialogue(
        std::string_view(reinterpret_cast<const char*>(data), size));
    (void)steps.describe();
    return 0;
}
