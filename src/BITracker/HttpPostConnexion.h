#pragma once

#include "foundation/RunLoop.h"
#include "foundation/UrlSession.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaly {

// One form POST to the partner's service at "<base address>/itslBI/<operation>", with a
// 10-second request timeout and a 30-second watchdog that reports a timeout once. Whatever
// comes after the watchdog fired reaches no one. The request keeps itself (and its delegate)
// alive until it is done. Main thread only.
class HttpPostConnexion : public std::enable_shared_from_this<HttpPostConnexion> {
public:
    using Handler = std::function<void(const std::string&)>;

    static std::shared_ptr<HttpPostConnexion> initWithOperation(std::string operation);
    ~HttpPostConnexion();
    HttpPostConnexion(const HttpPostConnexion&) = delete;
    HttpPostConnexion& operator=(const HttpPostConnexion&) = delete;

    // A missing or empty value is not stored; the same name again replaces the value in place.
    void addParamValue(const std::optional<std::string>& value, const std::string& key);
    // The delegate object is retained while the request runs; the handlers receive the answer
    // text and an error text.
    void setDelegate(std::shared_ptr<void> delegate, Handler receiver, Handler error);
    void execute();

    // The address the request goes to; empty while no partner address is set.
    std::string url() const;
    // The answer received so far, as text.
    std::string data() const { return std::string(m_receivedData.begin(), m_receivedData.end()); }
    // The form body: the parameters in the order they were added, each value percent-escaped
    // (UTF-8, strict set) so no value can add or change a parameter.
    std::string body() const;
    const std::string& operation() const { return m_operation; }
    bool timedOut() const { return m_timedOut != 0; }

    static constexpr double kRequestTimeoutSeconds = 10.0;
    static constexpr double kWatchdogSeconds = 30.0;
    static constexpr std::string_view kPathPrefix = "/itslBI/";
    static constexpr std::string_view kTimeoutText = "网络超时";
    // An analytics answer is a short acknowledgement; more than this is not kept.
    static constexpr std::size_t kMaxAnswerBytes = 64 * 1024;

private:
    explicit HttpPostConnexion(std::string operation);
    void connectionDidReceiveResponse();
    void connectionDidReceiveData(std::span<const std::uint8_t> bytes);
    void connectionDidFailWithError(const UrlError& error);
    void connectionDidFinishLoading();
    void http_time_out();
    void stopWatchdog();
    void callError(const std::string& text);

    std::string m_operation;
    std::vector<std::pair<std::string, std::string>> m_parameters;
    std::vector<std::uint8_t> m_receivedData;
    std::shared_ptr<void> m_delegate;
    Handler m_receiver;
    Handler m_error;
    TimerRef m_watchdog;
    int m_timedOut = 0;
};

} // namespace tessaly
