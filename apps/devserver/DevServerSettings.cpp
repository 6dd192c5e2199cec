/*
 * Turns the server's command-line words into a DevServerSettings, and supplies the help text and
 * the rule for player names. One pass over the arguments fills a local settings object, and the
 * first bad option ends it with a failure that carries a message for the user. Numbers go through
 * one strict parser, and content folders are looked for on disk only after every option has been
 * read.
 */
#include "DevServerSettings.h"

#include "foundation/FileUtils.h"
#include "foundation/StringUtils.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>
#include <string_view>

namespace tessaly::devserver {

namespace {

// The whole text must be the number: from_chars stops at the first character it cannot use, so
// "80x" leaves ptr short of end and is refused. Empty text, a leading space or "+", and a value
// too large for T are refused too. T sets the range, so "-1" fails for an unsigned type.
template <class T> bool parseNumber(const std::string& text, T& out)
{
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, out);
    return error == std::errc() && ptr == end;
}

// The options that take a value; the others (--quiet) stand alone.
constexpr std::string_view kValueOptions[] = { "--content", "--port", "--salt", "--salt-file", "--client-versions",
    "--server-time", "--log", "--fault", "--env", "--max-body", "--state", "--player" };

bool takesValue(const std::string& option)
{
    return std::find(std::begin(kValueOptions), std::end(kValueOptions), option) != std::end(kValueOptions);
}

} // namespace

const char* DevServerSettings::usage()
{
    return "usage: tessaly-devserver --content DIR [--content DIR ...] [--port N]\n"
           "         [--salt TEXT | --salt-file FILE] [--client-versions X.Y] [--server-time SECONDS]\n"
           "         [--log FILE] [--fault JSON ...] [--env KEY=VALUE ...] [--max-body BYTES]\n"
           "         [--io-timeout SECONDS] [--state FILE] [--player NAME|demo] [--quiet]\n"
           "       tessaly-devserver --dump-state FILE\n"
           "Serves on 127.0.0.1 and prints its address (http://127.0.0.1:PORT) as the first line.\n"
           "A fresh state plays a new player at the start of the tutorial (players/tutorial.json);\n"
           "--player demo plays the demo garden (a level-3 player whose tutorial is done), --player NAME\n"
           "the content's players/NAME.json.\n"
           "--state FILE keeps the state in an SQLite database at FILE (a JSON FILE of an earlier\n"
           "server is converted once); --dump-state FILE prints the state it holds as JSON.\n";
}

bool DevServerSettings::isPlayerName(std::string_view name)
{
    // Dots and slashes do not pass, so a name like "../x" cannot lead out of the players folder.
    // The cast is needed because isalnum is undefined for a negative char, which bytes of
    // non-ASCII text can be.
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
}

// A repeated single-value option replaces the earlier one ("--port 1 --port 2" gives 2), while
// --content, --fault and --env add up in the order given. On failure the partly filled settings
// are dropped.
Result<DevServerSettings> DevServerSettings::fromArguments(const std::vector<std::string>& arguments)
{
    using Answer = Result<DevServerSettings>;
    DevServerSettings settings;
    // Set before the loop so that --player can replace it; the field's own default, empty, would
    // mean the demo garden.
    settings.startingPlayer = kNewPlayer;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--quiet") {
            settings.quiet = true;
            continue;
        }
        if (i + 1 >= arguments.size())
            return Answer::failure(takesValue(option) ? "missing value after " + option : "unknown option " + option);
        // The next word is taken whatever it looks like: "--salt --quiet" makes the salt "--quiet"
        // and does not set quiet.
        const std::string& value = arguments[++i];
        if (option == "--content") {
            settings.contentRoots.emplace_back(value);
        } else if (option == "--port") {
            if (!parseNumber(value, settings.port) || settings.port < 0 || settings.port > 65535)
                return Answer::failure("--port takes a port number, 0 for any free one");
        } else if (option == "--salt") {
            settings.salt = value;
        } else if (option == "--salt-file") {
            auto text = readTextFile(value);
            if (!text)
                return Answer::failure("--salt-file: " + text.error());
            std::string salt = *text;
            // Editors usually end a file with a line break, which would otherwise become part of
            // the salt: "abc\r\n" gives "abc". Other spaces stay.
            while (!salt.empty() && (salt.back() == '\n' || salt.back() == '\r'))
                salt.pop_back();
            settings.salt = salt;
        } else if (option == "--client-versions") {
            settings.clientVersions = value;
        } else if (option == "--server-time") {
            std::int64_t seconds = 0;
            if (!parseNumber(value, seconds) || seconds < 0)
                return Answer::failure("--server-time takes whole seconds since 1970");
            settings.serverTime = seconds;
        } else if (option == "--log") {
            settings.logFile = value;
        } else if (option == "--state") {
            settings.stateFile = value;
        } else if (option == "--player") {
            // Checked here, whether or not a state file will make the name moot.
            if (value != kDemoGarden && !isPlayerName(value))
                return Answer::failure("--player: " + std::string(kPlayerNameRule));
            settings.startingPlayer = value == kDemoGarden ? std::string() : value;
        } else if (option == "--fault") {
            // The false turns exceptions off, so text that is not JSON comes back as a discarded
            // value.
            const auto json = nlohmann::json::parse(value, nullptr, false);
            if (json.is_discarded())
                return Answer::failure("--fault takes a JSON object");
            auto rule = FaultRule::fromJson(json);
            if (!rule)
                return Answer::failure(rule.error());
            settings.faults.push_back(std::move(rule).value());
        } else if (option == "--env") {
            // Splits at the first "=", so "A=b=c" sets A to "b=c" and "A=" sets it to empty text;
            // "=x" has no key and is refused.
            const auto equals = value.find('=');
            if (equals == std::string::npos || equals == 0)
                return Answer::failure("--env takes KEY=VALUE");
            settings.environment.emplace_back(value.substr(0, equals), value.substr(equals + 1));
        } else if (option == "--max-body") {
            if (!parseNumber(value, settings.maxBodyBytes) || settings.maxBodyBytes == 0)
                return Answer::failure("--max-body takes a number of bytes");
        } else if (option == "--io-timeout") {
            std::size_t seconds = 0;
            if (!parseNumber(value, seconds) || seconds == 0 || seconds > 3600)
                return Answer::failure("--io-timeout takes whole seconds, 1 to 3600");
            // The cast loses nothing, as the value is at most 3600 here.
            settings.ioTimeoutSeconds = static_cast<int>(seconds);
        } else {
            return Answer::failure("unknown option " + option);
        }
    }
    if (settings.contentRoots.empty())
        return Answer::failure("--content DIR is required");
    for (const auto& root : settings.contentRoots)
        if (!folderExists(root))
            return Answer::failure("no content folder " + root.string());
    return settings;
}

} // namespace tessaly::devserver
