#pragma once

#include "foundation/RunLoop.h"
#include "services/FacebookClient.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

// A scripted Facebook client: the login outcome and each Graph path's answers are queued by the
// test and delivered on the main run loop (so they arrive on its clock, after the call returns);
// a request whose path has nothing queued stays open until the test answers it. Records what it
// was asked.
class FakeFacebookClient final : public FacebookClient {
public:
    struct Request {
        std::uint64_t handle = 0;
        std::string path;
        Value parameters;
        std::string method;
        std::weak_ptr<FacebookRequestDelegate> delegate;
    };
    struct Answer {
        Value result; // used when error is empty
        std::string error;
    };
    enum class LoginOutcome { Succeed, Cancel, Pending };

    // What every fake client made while installed shares, so a test can script clients the
    // provider makes itself.
    struct Script {
        LoginOutcome login = LoginOutcome::Succeed;
        std::string token = "fake-token";
        double lifetime = 3600;
        std::map<std::string, std::deque<Answer>> answers; // by path
        std::deque<std::string> dialogEnds; // "complete <url>", "cancel <url>", "fail <text>"
        std::vector<std::vector<std::string>> authorizations;
        std::vector<Request> requests; // every request, in order
        std::vector<Value> dialogs;
        std::vector<std::string> openedURLs; // every URL handed to a client
        std::vector<std::shared_ptr<FakeFacebookClient>> clients;
        int logouts = 0;
    };

    FakeFacebookClient(
        std::string appId, std::weak_ptr<FacebookSessionDelegate> delegate, std::shared_ptr<Script> script)
        : FacebookClient(std::move(appId), std::move(delegate))
        , m_script(std::move(script))
    {
    }

    // Installs a factory of fakes sharing one script; answers the previous factory.
    static Factory install(const std::shared_ptr<Script>& script)
    {
        return FacebookClient::installFactory([script](const std::string& appId, auto delegate) {
            auto client = std::make_shared<FakeFacebookClient>(appId, std::move(delegate), script);
            script->clients.push_back(client);
            return client;
        });
    }

    void authorize(const std::vector<std::string>& permissions) override
    {
        m_script->authorizations.push_back(permissions);
        if (m_script->login == LoginOutcome::Pending)
            return;
        RunLoop::main().performAfterDelay(0, [this, self = weakSelf()] {
            if (!self.lock())
                return;
            if (m_script->login == LoginOutcome::Succeed) {
                setAccessToken(m_script->token);
                setExpirationDate(RunLoop::main().now() + m_script->lifetime);
            }
            if (auto d = sessionDelegate())
                m_script->login == LoginOutcome::Succeed ? d->fbDidLogin() : d->fbDidNotLogin(true);
        });
    }
    // Completes a login left pending.
    void completeLogin(bool succeed)
    {
        if (succeed) {
            setAccessToken(m_script->token);
            setExpirationDate(RunLoop::main().now() + m_script->lifetime);
        }
        if (auto d = sessionDelegate())
            succeed ? d->fbDidLogin() : d->fbDidNotLogin(true);
    }
    void logout() override
    {
        ++m_script->logouts;
        setAccessToken(std::nullopt);
        setExpirationDate(std::nullopt);
        if (auto d = sessionDelegate())
            d->fbDidLogout();
    }
    bool handleOpenURL(const std::string& url) override
    {
        m_script->openedURLs.push_back(url);
        return url.rfind(loginReturnScheme() + "://", 0) == 0;
    }

    std::uint64_t requestWithGraphPath(const std::string& path, const Value& parameters, const std::string& method,
        std::weak_ptr<FacebookRequestDelegate> delegate) override
    {
        Request request { nextRequestHandle(), path, parameters, method, std::move(delegate) };
        m_script->requests.push_back(request);
        auto queued = m_script->answers.find(path);
        if (queued != m_script->answers.end() && !queued->second.empty()) {
            Answer answer = queued->second.front();
            queued->second.pop_front();
            deliver(request, answer);
        }
        return request.handle;
    }
    // Answers an open request on the run loop.
    static void deliver(const Request& request, const Answer& answer)
    {
        RunLoop::main().performAfterDelay(0, [request, answer] {
            if (auto d = request.delegate.lock()) {
                if (answer.error.empty())
                    d->requestDidLoad(request.handle, answer.result);
                else
                    d->requestDidFailWithError(request.handle, answer.error);
            }
        });
    }

    void dialog(
        const std::string& action, const Value& parameters, std::weak_ptr<FacebookDialogDelegate> delegate) override
    {
        Value shown = parameters;
        shown.set("frictionless", Value("1"));
        shown.set("action", Value(action));
        m_script->dialogs.push_back(shown);
        if (m_script->dialogEnds.empty())
            return;
        std::string end = m_script->dialogEnds.front();
        m_script->dialogEnds.pop_front();
        RunLoop::main().performAfterDelay(0, [delegate, end] {
            auto d = delegate.lock();
            if (!d)
                return;
            auto space = end.find(' ');
            std::string kind = end.substr(0, space);
            std::string rest = space == std::string::npos ? std::string() : end.substr(space + 1);
            if (kind == "complete")
                d->dialogCompleteWithUrl(rest);
            else if (kind == "cancel")
                d->dialogDidNotCompleteWithUrl(rest);
            else
                d->dialogDidFailWithError(rest);
        });
    }

private:
    std::weak_ptr<FakeFacebookClient> weakSelf()
    {
        for (const auto& client : m_script->clients)
            if (client.get() == this)
                return client;
        return {};
    }

    std::shared_ptr<Script> m_script;
};

} // namespace tessaly
