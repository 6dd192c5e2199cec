/*
 * Steers a server on this machine through HTTP requests to its control path. An address is first
 * reduced to scheme, host and port and accepted only for a loopback host; each operation then
 * builds a path and a JSON body and goes through one blocking send. That send turns the main run
 * loop until the reply is complete, so other work on the loop can run while a call waits. Replies
 * come back as text, which the operations parse without exceptions and turn into results or
 * errors.
 */
#include "script/ServerControl.h"

#include "foundation/RunLoop.h"
#include "foundation/UrlSession.h"

#include <nlohmann/json.hpp>

namespace tessaly {

namespace {

// Compares the text only and resolves no names, so other spellings of a loopback address are
// refused.
bool isLoopbackHost(std::string_view host)
{
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

// JSON as values, each in the form it has: a number stays a number and a text a text.
Value valueOfJson(const nlohmann::json& json, int depth = 0)
{
    // Nesting deeper than 64 levels is cut off with a default value, which bounds the recursion.
    if (depth > 64)
        return Value();
    switch (json.type()) {
    case nlohmann::json::value_t::boolean: return Value(json.get<bool>());
    case nlohmann::json::value_t::number_integer: return Value::integer(json.get<std::int64_t>());
    // The JSON parser stores non-negative integers as unsigned, so a plain 5 arrives here and only
    // negative ones in the case above.
    case nlohmann::json::value_t::number_unsigned:
        return Value::integer(static_cast<std::int64_t>(json.get<std::uint64_t>()));
    case nlohmann::json::value_t::number_float: return Value(json.get<double>());
    case nlohmann::json::value_t::string: return Value(json.get<std::string>());
    case nlohmann::json::value_t::array: {
        Value list = Value::array();
        for (const auto& item : json)
            list.append(valueOfJson(item, depth + 1));
        return list;
    }
    case nlohmann::json::value_t::object: {
        Value members = Value::dictionary();
        for (const auto& [key, item] : json.items())
            members.set(key, valueOfJson(item, depth + 1));
        return members;
    }
    default: return Value();
    }
}

} // namespace

Result<ServerControl> ServerControl::forAddress(std::string_view url)
{
    using R = Result<ServerControl>;
    constexpr std::string_view scheme = "http://";
    if (!url.starts_with(scheme))
        return R::failure("the server control needs an http address on this machine, not \"" + std::string(url) + "\"");
    std::string_view rest = url.substr(scheme.size());
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos)
        return R::failure("the server control address carries a user name");
    std::string_view host = authority;
    if (host.starts_with("[")) {
        // Colons inside the brackets belong to the address, so the host runs to the closing
        // bracket. If that is absent, npos + 1 wraps to 0 and the empty host is refused.
        host = host.substr(0, host.find(']') + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    if (!isLoopbackHost(host))
        return R::failure("the server control only steers a server on this machine, not \"" + std::string(host) + "\"");
    // Path, query and fragment are dropped but the port is kept, since send appends the control
    // path itself.
    return ServerControl(std::string(scheme) + std::string(authority));
}

Result<std::string> ServerControl::send(std::string_view method, std::string_view path, std::string_view body)
{
    using R = Result<std::string>;
    UrlRequest request(m_base + std::string(kControlPath) + std::string(path), std::string(method));
    request.timeoutSeconds = 0; // bounded in real time below; the game's clock may be manual
    if (method == "POST") {
        request.setHeader("Content-Type", "application/json");
        request.setBody(body);
    }
    struct Outcome {
        bool done = false;
        int status = 0;
        std::string body;
        std::string error;
    };
    // Shared with the handlers rather than kept on the stack, so a handler called after a timeout
    // has returned from here still writes to live memory.
    auto outcome = std::make_shared<Outcome>();
    UrlTaskHandlers handlers;
    handlers.onResponse = [outcome](const UrlResponse& response) { outcome->status = response.status; };
    // The body may arrive in several pieces, so each is appended.
    handlers.onData = [outcome](std::span<const std::uint8_t> data) { outcome->body.append(data.begin(), data.end()); };
    handlers.onFinish = [outcome] { outcome->done = true; };
    handlers.onFailure = [outcome](const UrlError& error) {
        outcome->error = error.message.empty() ? "the request failed" : error.message;
        outcome->done = true;
    };
    auto task = UrlSession::shared().start(std::move(request), std::move(handlers));
    // Both finishing and failing set done, so a refused connection ends the wait at once instead
    // of using up the time limit.
    if (!RunLoop::main().runUntil([&] { return outcome->done; }, kTimeoutSeconds)) {
        if (task)
            task->cancel();
        return R::failure("the local server did not answer " + std::string(path) + " in time");
    }
    // Looked at before the status, which is still 0 when a request fails without a response.
    if (!outcome->error.empty())
        return R::failure("the local server's control endpoint: " + outcome->error);
    if (outcome->status != 200)
        return R::failure("the local server refused " + std::string(path) + " (" + std::to_string(outcome->status)
            + "): " + outcome->body);
    return outcome->body;
}

Result<std::string> ServerControl::get(std::string_view path)
{
    return send("GET", path, {});
}

Result<std::string> ServerControl::post(std::string_view path, std::string_view body)
{
    return send("POST", path, body);
}

Status ServerControl::setServerTime(std::optional<long long> seconds)
{
    // Without a value the member is sent as an explicit null, not left out.
    nlohmann::json body { { "serverTime", seconds ? nlohmann::json(*seconds) : nlohmann::json(nullptr) } };
    auto reply = post("/settings", body.dump());
    return reply ? Status() : Status::failure(reply.error());
}

Result<std::string> ServerControl::addFault(std::string_view json)
{
    // Checked here so that a malformed fault fails with its own text before any request is made.
    if (!nlohmann::json::accept(json))
        return Result<std::string>::failure("the fault is not JSON: " + std::string(json));
    return post("/fault", json);
}

Status ServerControl::clearFaults()
{
    auto reply = post("/faults/clear", "{}");
    return reply ? Status() : Status::failure(reply.error());
}

namespace {

// Passes a failed request's error on unchanged, then reads one whole number from the reply. A
// missing key, a text or a fraction such as 3.0 is an error, never taken as zero.
Result<long long> numberIn(const Result<std::string>& reply, const char* key)
{
    if (!reply)
        return Result<long long>::failure(reply.error());
    auto json = nlohmann::json::parse(*reply, nullptr, false);
    if (!json.is_object() || !json.contains(key) || !json[key].is_number_integer())
        return Result<long long>::failure("the local server's answer has no \"" + std::string(key) + "\"");
    return json[key].get<long long>();
}

} // namespace

Result<long long> ServerControl::release(std::optional<long long> count)
{
    // A count of 2 sends {"count":2}; no count sends {"all":true}. A count of 0 is still a count
    // and does not mean all.
    nlohmann::json body = count ? nlohmann::json { { "count", *count } } : nlohmann::json { { "all", true } };
    return numberIn(post("/release", body.dump()), "released");
}

Result<long long> ServerControl::heldCount()
{
    return numberIn(get("/held"), "held");
}

Result<std::vector<std::string>> ServerControl::loggedCommands()
{
    using R = Result<std::vector<std::string>>;
    auto log = get("/log");
    if (!log)
        return R::failure(log.error());
    std::vector<std::string> commands;
    std::size_t pos = 0;
    while (pos < log->size()) {
        std::size_t end = log->find('\n', pos);
        if (end == std::string::npos)
            end = log->size();
        // Lines that are not JSON objects with a text "command" are passed over, so one odd entry
        // does not fail the whole call. Repeated commands stay in the list, in log order.
        auto entry = nlohmann::json::parse(log->substr(pos, end - pos), nullptr, false);
        pos = end + 1;
        if (entry.is_object() && entry.contains("command") && entry["command"].is_string())
            commands.push_back(entry["command"].get<std::string>());
    }
    return commands;
}

Result<Value> ServerControl::playerState()
{
    auto state = get("/state");
    if (!state)
        return Result<Value>::failure(state.error());
    auto json = nlohmann::json::parse(*state, nullptr, false);
    // Also catches a reply that is not JSON at all, because a discarded parse result is not an
    // object.
    if (!json.is_object())
        return Result<Value>::failure("the server's state is not a JSON object");
    return valueOfJson(json);
}

} // namespace tessaly
