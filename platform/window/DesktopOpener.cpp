#include "window/DesktopOpener.h"

#include "foundation/ConsoleLog.h"
#include "foundation/ProgramLauncher.h"
#include "foundation/StringUtils.h"

#include <string>

namespace tessaly {

bool DesktopOpener::open(const std::string& url)
{
    // The address came from outside: logged with its control characters escaped, so that a
    // newline in it can never forge a console line of its own.
    const std::string shown = escapeControlCharacters(url);
    if (Status checked = ProgramLauncher::checkArgument(url); !checked) {
        ConsoleLog::error(
            std::string("address refused, not handed to ") + kProgram + ": it holds a control character: " + shown);
        return false;
    }
    if (Status launched = ProgramLauncher::launchDetached(kProgram, { url }); !launched) {
        ConsoleLog::error(launched.error());
        return false;
    }
    ConsoleLog::info(std::string("address handed to ") + kProgram + ": " + shown);
    return true;
}

} // namespace tessaly
