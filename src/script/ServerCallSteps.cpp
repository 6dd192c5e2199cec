/*
 * Adds a step that fetches the local server's log and prints the entries for one command. The log
 * is read as one JSON object per line, and matching entries are written to the context's output in
 * log order. No match is not a failure: the step then prints nothing and succeeds.
 */
#include "script/ServerCallSteps.h"

#include "script/ScriptCommand.h"
#include "script/ScriptContext.h"
#include "script/ScriptStepRegistry.h"
#include "script/ServerControl.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace tessaly {

namespace {

constexpr const char* kLogPath = "/log";

Status checkServerCalls(const ScriptCommand& c)
{
    return c.args.size() == 1 ? Status() : Status::failure("names one command");
}

Status runServerCalls(ScriptContext& context, const ScriptCommand& c)
{
    // Gives the loop one turn before the log is read, without moving the game's time.
    context.pump();
    auto server = context.server();
    if (!server)
        return Status::failure(server.error());
    auto log = server->get(kLogPath);
    if (!log)
        return Status::failure(log.error());
    std::size_t pos = 0;
    while (pos < log->size()) {
        std::size_t end = log->find('\n', pos);
        if (end == std::string::npos)
            end = log->size();
        // Parsing without exceptions yields a discarded value for a bad line, which is not an
        // object and is skipped below.
        auto entry = nlohmann::json::parse(log->substr(pos, end - pos), nullptr, false);
        pos = end + 1;
        if (!entry.is_object() || entry.value("command", std::string()) != c.args[0])
            continue;
        // Here "line" is the script line of the step, not a position in the log; missing arguments
        // print as null.
        nlohmann::json line { { "line", c.line }, { "command", c.args[0] },
            { "arguments", entry.contains("arguments") ? entry["arguments"] : nlohmann::json() } };
        context.out() << line.dump() << std::endl;
    }
    return {};
}

} // namespace

void ServerCallSteps::registerSteps(ScriptStepRegistry& registry)
{
    registry.add("server-calls", { "server-calls COMMAND", checkServerCalls, runServerCalls });
}

} // namespace tessaly
