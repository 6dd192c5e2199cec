/*
 * Takes script text through reading, checking and running against one context. Loading parses the
 * text and checks every command against the step registry, and only a script that passes whole
 * reaches the run, which executes commands in order and stops at the first failure. Failures
 * travel as status texts; the run functions turn them into an outcome that also carries the line
 * number.
 */
#include "script/ScriptPlayer.h"

#include "foundation/FileUtils.h"
#include "script/GenericSteps.h"
#include "script/ScriptContext.h"
#include "script/ScriptParser.h"

#include <charconv>

namespace tessaly {

// The context is held by reference and must outlive the player. Steps that a subsystem adds have
// to be registered before a script using them is loaded, since loading refuses unknown names.
ScriptPlayer::ScriptPlayer(ScriptContext& context)
    : m_context(context)
{
    GenericSteps::registerSteps(m_registry);
    GenericSteps::installState(context);
}

Status ScriptPlayer::check(const ScriptCommand& command) const
{
    const ScriptStep* step = m_registry.find(command.name);
    if (!step)
        return Status::failure("line " + std::to_string(command.line) + ": unknown step \"" + command.name + "\"");
    // The check is optional: a step without one accepts its arguments here and can only reject
    // them when it runs.
    if (step->check) {
        if (Status status = step->check(command); !status)
            return Status::failure(command.where() + ": " + status.error() + " (usage: " + step->usage + ")");
    }
    return {};
}

Status ScriptPlayer::execute(const ScriptCommand& command)
{
    // Checked here too, because commands given to run or step need not have passed through load.
    // It also guarantees that the lookup below finds the step.
    if (Status status = check(command); !status)
        return status;
    if (Status status = m_registry.find(command.name)->run(m_context, command); !status)
        return Status::failure(command.where() + ": " + status.error());
    return {};
}

Result<std::vector<ScriptCommand>> ScriptPlayer::load(std::string_view text) const
{
    using R = Result<std::vector<ScriptCommand>>;
    auto script = ScriptParser::parse(text);
    if (!script)
        return script;
    for (const auto& command : *script)
        if (Status status = check(command); !status)
            return R::failure(status.error());
    return script;
}

Result<std::vector<ScriptCommand>> ScriptPlayer::loadFile(const std::filesystem::path& path) const
{
    using R = Result<std::vector<ScriptCommand>>;
    std::error_code ec;
    // The size is asked for first, so a file over the limit is refused without being read into
    // memory.
    auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return R::failure("cannot read the script \"" + path.string() + "\": " + ec.message());
    if (size > ScriptParser::kMaxBytes)
        return R::failure("the script \"" + path.string() + "\" is too large");
    auto text = readTextFile(path);
    if (!text)
        return R::failure(text.error());
    return load(*text);
}

ScriptOutcome ScriptPlayer::failure(int line, std::string message)
{
    ScriptOutcome outcome;
    outcome.status = 1;
    outcome.line = line;
    outcome.message = std::move(message);
    return outcome;
}

namespace {

// "line 7: ..." -> 7, for errors that come from reading.
int lineOf(const std::string& message)
{
    // A message without this prefix, such as one about an unreadable file, gives 0, meaning no
    // particular line.
    constexpr std::string_view prefix = "line ";
    if (!message.starts_with(prefix))
        return 0;
    int line = 0;
    std::from_chars(message.data() + prefix.size(), message.data() + message.size(), line);
    return line;
}

} // namespace

ScriptOutcome ScriptPlayer::run(const std::vector<ScriptCommand>& script)
{
    for (const auto& command : script) {
        // Asked before each step, so once the window is closed the next step is reported as the
        // failing line and does not run.
        if (m_context.isStopped())
            return failure(command.line, "line " + std::to_string(command.line) + ": the window was closed");
        if (Status status = execute(command); !status)
            return failure(command.line, status.error());
    }
    return {};
}

ScriptOutcome ScriptPlayer::runText(std::string_view text)
{
    auto script = load(text);
    if (!script)
        return failure(lineOf(script.error()), script.error());
    return run(*script);
}

ScriptOutcome ScriptPlayer::runFile(const std::filesystem::path& path)
{
    auto script = loadFile(path);
    if (!script)
        return failure(lineOf(script.error()), script.error());
    return run(*script);
}

Status ScriptPlayer::step(std::string_view line)
{
    auto command = ScriptParser::parseLine(line);
    if (!command)
        return Status::failure(command.error());
    return execute(*command);
}

} // namespace tessaly
