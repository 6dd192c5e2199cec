#pragma once

#include "foundation/UrlRequest.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// One cookie of the jar. Without an expiry it lives for the session only: it is never written
// anywhere and a logout of a web service forgets it.
struct HttpCookie {
    std::string name;
    std::string value;
    std::string domain; // lower case, no leading dot
    std::string path = "/";
    std::optional<double> expiresAt; // seconds since 1970; none for a session-only cookie
    bool hostOnly = true; // no "Domain" attribute: only the host that set it gets it back
    bool secure = false;
    bool httpOnly = false;

    bool isSessionOnly() const { return !expiresAt.has_value(); }
    // Whether a request to this host and path carries it (expiry aside).
    bool matches(std::string_view host, std::string_view path, bool https) const;
};

// The URL session's cookie jar: cookies set by "Set-Cookie" answers go in, the matching ones go
// out with later requests. Cookie values are credentials: nothing here logs them. Thread-safe.
class HttpCookieStorage {
public:
    static HttpCookieStorage& sharedStorage();

    // Every cookie held, in the order they were first set.
    std::vector<HttpCookie> cookies() const;
    // The unexpired cookies a request to the address would carry.
    std::vector<HttpCookie> cookiesForUrl(std::string_view url, double now) const;
    // Adds or replaces (same name, domain and path) a cookie; an expired one removes it instead.
    void setCookie(HttpCookie cookie, double now);
    // Removes the cookie of that name, domain and path; answers whether there was one.
    bool deleteCookie(const HttpCookie& cookie);
    void removeAll();

    // The "Set-Cookie" headers of an answer from the address; malformed ones are skipped, as is a
    // cookie for a domain the answering host does not belong to.
    void setCookiesFromHeaders(const HttpHeaders& headers, std::string_view url, double now);
    // One "Set-Cookie" value as it would be kept for an answer from `host` (a cookie without a
    // "Path" takes `defaultPath`); none when malformed or for another domain.
    static std::optional<HttpCookie> parseSetCookie(
        std::string_view header, std::string_view host, double now, std::string_view defaultPath = "/");
    // The "Cookie" header value for a request to the address; empty when no cookie matches.
    std::string cookieHeaderForUrl(std::string_view url, double now) const;

    // The lower-case host of an http(s) address, without port or credentials; empty when none.
    static std::string hostOf(std::string_view url);

private:
    mutable std::mutex m_mutex;
    std::vector<HttpCookie> m_cookies;
};

} // namespace tessaly
