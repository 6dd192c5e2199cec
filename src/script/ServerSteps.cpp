/*
 * Teaches scripts the "server" step, which steers the local server through the ServerControl that
 * the script context hands out. checkServer judges the words alone and needs no server; runServer
 * then acts on the same words. The runner indexes arguments and dereferences parsed numbers
 * without testing them again, so it relies on checkServer having accepted the command first. Most
 * subcommands are one request whose error becomes the step's failure, while "held" polls the
 * server until enough replies are waiting.
 */
#include "script/ServerSteps.h"

#include "script/ScriptContext.h"
#include "script/ScriptJson.h"
#include "script/ScriptStepRegistry.h"
#include "script/StepWords.h"

#include <algorithm>

namespace tessaly {

namespace {

// Each subcommand returns from its own branch, so the last line is reached by an unknown word
// alone. A form accepted here must have a matching branch in runServer, where whatever matches no
// earlier branch is run as "held".
Status checkServer(const ScriptCommand& c)
{
    if (c.args.empty())
        return Status::failure("needs what to do");
    const std::string& what = c.args[0];
    if (what == "clock") {
        // The parsed optional is tested for presence, not for its value, so "0" is accepted as a
        // time.
        if (c.args.size() != 2 || (c.args[1] != "real" && !StepWords::wholeNumber(c.args[1])))
            return Status::failure("the clock is whole seconds since 1970 or \"real\"");
        return {};
    }
    if (what == "fault")
        return c.args.size() == 2 && ScriptJson::isJson(c.args[1]) ? Status()
                                                                   : Status::failure("a fault is one JSON rule");
    if (what == "clear-faults")
        return c.args.size() == 1 ? Status() : Status::failure("takes nothing more");
    if (what == "release") {
        // value_or(-1) folds "not a number" into the negative case, so one comparison rejects both
        // "abc" and "-2" while "0" passes.
        if (c.args.size() == 1
            || (c.args.size() == 2 && (c.args[1] == "all" || StepWords::wholeNumber(c.args[1]).value_or(-1) >= 0)))
            return {};
        return Status::failure("releases a number of replies or \"all\"");
    }
    if (what == "commands")
        return c.args.size() >= 2 ? Status() : Status::failure("names the commands to look for");
    if (what == "player")
        return c.args.size() == 2 ? Status() : Status::failure("names one of the content's players");
    if (what == "held") {
        // Two words ("held 3") or four ("held 3 within 5") are the accepted lengths; three words
        // would leave "within" without its seconds. The count is tested last, for both forms.
        if ((c.args.size() == 2 || (c.args.size() == 4 && c.args[2] == "within" && StepWords::number(c.args[3])))
            && StepWords::wholeNumber(c.args[1]).value_or(-1) >= 0)
            return {};
        return Status::failure("waits for a number of held replies");
    }
    return Status::failure("the server's clock, fault, clear-faults, release, held, commands or player");
}

Status runServer(ScriptContext& context, const ScriptCommand& c)
{
    // Asked for on every run, before the subcommand is looked at, so each form fails with the same
    // message when the context gives no server.
    auto server = context.server();
    if (!server)
        return Status::failure(server.error());
    const std::string& what = c.args[0];
    // An empty optional stands for the real clock. checkServer has ruled out other unparsable
    // words, so a mistyped number can't turn into "real" here.
    if (what == "clock")
        return server->setServerTime(c.args[1] == "real" ? std::nullopt : StepWords::wholeNumber(c.args[1]));
    if (what == "fault") {
        auto reply = server->addFault(c.args[1]);
        // The server's reply text is dropped; the step tells success from failure and nothing
        // more.
        return reply ? Status() : Status::failure(reply.error());
    }
    if (what == "clear-faults")
        return server->clearFaults();
    if (what == "player") {
        // The server's player seeded anew from the content's "players/NAME.json".
        Value body = Value::dictionary({ { "name", Value(c.args[1]) } });
        auto posted = server->post("/player", ScriptJson::line(body));
        return posted ? Status() : Status::failure(posted.error());
    }
    if (what == "commands") {
        // The named commands reached the server in this order, each once (others may come between).
        auto logged = server->loggedCommands();
        if (!logged)
            return Status::failure(logged.error());
        // Index in the log just past the last command found. With the log A, X, B and the step
        // "commands A B", A is found at 0 and moves this to 1, then B is found at 2 and moves it
        // to 3. For "commands B A", B moves it to 3 and the search for A finds nothing.
        std::size_t at = 0;
        for (std::size_t i = 1; i < c.args.size(); ++i) {
            const std::string& wanted = c.args[i];
            // Counted over the whole log, not from the current position, so a repeat anywhere
            // fails the step and zero is reported the same way.
            const auto seen = std::count(logged->begin(), logged->end(), wanted);
            if (seen != 1)
                return Status::failure("\"" + wanted + "\" reached the server " + std::to_string(seen) + " times");
            auto found = std::find(logged->begin() + static_cast<std::ptrdiff_t>(at), logged->end(), wanted);
            // The command is known to be in the log once, so missing it from here on means it lies
            // before the previous name. This can't happen for the first name, whose search covers
            // the whole log, so args[i - 1] is a command name and not the subcommand. Naming the
            // same command twice also ends here.
            if (found == logged->end())
                return Status::failure("\"" + wanted + "\" came before \"" + c.args[i - 1] + "\"");
            at = static_cast<std::size_t>(found - logged->begin()) + 1;
        }
        return {};
    }
    if (what == "release") {
        // A bare "release" lets one reply go; "all" becomes an empty count, which ServerControl
        // takes as every held reply.
        std::optional<long long> count = 1;
        if (c.args.size() == 2)
            count = c.args[1] == "all" ? std::nullopt : StepWords::wholeNumber(c.args[1]);
        auto released = server->release(count);
        if (!released)
            return Status::failure(released.error());
        // Gives the main loop a turn after the release, before the next step runs.
        context.pump();
        return {};
    }
    // held N: a wait like the others: the client's requests reach the server while the loop pumps,
    // and time moves only while nothing is in flight (the next job may not have started yet).
    const long long wanted = *StepWords::wholeNumber(c.args[1]);
    const double within = c.args.size() == 4 ? *StepWords::number(c.args[3]) : context.defaultWaitSeconds;
    // Keeps an error from inside the polling lambda, which can answer no more than true or false.
    // It starts as success and is overwritten when a query fails.
    Status last;
    Status waited = context.waitUntil(
        [&] {
            auto held = server->heldCount();
            if (!held) {
                last = Status::failure(held.error());
                // Answering true ends the wait at once, so a failed query isn't repeated until the
                // time runs out.
                return true;
            }
            return *held >= wanted;
        },
        within, std::to_string(wanted) + " held replies");
    // Must be looked at before the wait's own result: a failed query ended the wait as if its
    // condition had been met, so returning that result first would hide the error.
    if (!last)
        return last;
    return waited;
}

} // namespace

void ServerSteps::registerSteps(ScriptStepRegistry& registry)
{
    registry.add("server",
        { "server clock SECONDS|real | fault JSON | clear-faults | release [N|all] | held N [within S] | commands "
          "NAME...",
            checkServer, runServer });
}

} // namespace tessaly
