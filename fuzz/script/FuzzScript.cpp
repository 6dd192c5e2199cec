// A script from arbitrary text, read and checked whole as the player does before the first step
// runs; every word is also read as a view selector. Nothing runs.
#include "script/ScriptContext.h"
#include "script/ScriptParser.h"
#include "script/ScriptPlayer.h"
#include "script/ViewSelector.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tessaly;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static ScriptContext context;
    static ScriptPlayer player(context);
    (void)player.load(text);
    if (auto commands = ScriptParser::parse(text))
        for (const auto& command : *commands)
            for (const auto& word : command.args)
                (void)ViewSelector::parse(word);
    return 0;
}
