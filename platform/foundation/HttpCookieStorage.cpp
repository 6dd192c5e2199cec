/*
 * Keeps cookies in one in-memory list, filled from reply headers and read back when a request goes
 * out. On the way in, setCookiesFromHeaders derives the host and default path from the address,
 * parseSetCookie turns each header into a cookie, and setCookie adds, replaces or removes it. On
 * the way out, cookieHeaderForUrl joins what cookiesForUrl selects through HttpCookie::matches.
 * The caller passes the current time on the same scale as expiresAt. The mutex is not recursive,
 * so the methods that lock it must not call one another.
 */
#include "foundation/HttpCookieStorage.h"

#include "foundation/CurlLibrary.h"
#include "foundation/StringUtils.h"

#include <algorithm>
#include <cstdlib>

namespace tessaly {

namespace {

std::string_view cookieTrim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string_view cookiePathOf(std::string_view url)
{
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return "/";
    const auto slash = url.find('/', scheme + 3);
    if (slash == std::string_view::npos)
        return "/";
    std::string_view path = url.substr(slash);
    return path.substr(0, path.find_first_of("?#"));
}

// The folder of a request path, as the default path of a cookie it sets.
std::string cookieDefaultPath(std::string_view requestPath)
{
    const auto last = requestPath.rfind('/');
    // "/shop/cart" gives "/shop", while "/login" has its only slash at the front and gives "/"
    // rather than an empty path.
    if (requestPath.empty() || requestPath.front() != '/' || last == 0 || last == std::string_view::npos)
        return "/";
    return std::string(requestPath.substr(0, last));
}

bool cookieDomainMatches(std::string_view host, std::string_view domain)
{
    if (host == domain)
        return true;
    // The character before the suffix must be a dot: "a.example.com" belongs to "example.com",
    // "badexample.com" does not. The size check comes first so that the index cannot wrap below
    // zero.
    return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

bool cookiePathMatches(std::string_view requestPath, std::string_view cookiePath)
{
    if (requestPath == cookiePath)
        return true;
    if (!requestPath.starts_with(cookiePath))
        return false;
    // Here the request path is longer than the cookie's, so the index is in range. The boundary
    // check lets "/shop" cover "/shop/cart" but not "/shopping".
    return cookiePath.ends_with('/') || requestPath[cookiePath.size()] == '/';
}

// Value, expiry and flags are left out, so a cookie sent again with a new value or expiry counts
// as the one already held.
bool sameCookie(const HttpCookie& a, const HttpCookie& b)
{
    return a.name == b.name && a.domain == b.domain && a.path == b.path;
}

} // namespace

bool HttpCookie::matches(std::string_view host, std::string_view requestPath, bool https) const
{
    if (secure && !https)
        return false;
    const bool hostMatches = hostOnly ? host == domain : cookieDomainMatches(host, domain);
    return hostMatches && cookiePathMatches(requestPath, path);
}

HttpCookieStorage& HttpCookieStorage::sharedStorage()
{
    static HttpCookieStorage storage;
    return storage;
}

std::string HttpCookieStorage::hostOf(std::string_view url)
{
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return {};
    std::string_view rest = url.substr(scheme + 3);
    // The path and query are cut off before the search for '@', so an '@' further along the
    // address is not taken for the end of credentials.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos)
        rest = rest.substr(at + 1);
    // An IPv6 host has colons of its own, so it is cut at its bracket, which stays: "[::1]:8080"
    // gives "[::1]". Without a closing bracket there is no host.
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        return close == std::string_view::npos ? std::string() : toLowerAscii(rest.substr(0, close + 1));
    }
    return toLowerAscii(rest.substr(0, rest.find(':')));
}

std::vector<HttpCookie> HttpCookieStorage::cookies() const
{
    std::lock_guard lock(m_mutex);
    return m_cookies;
}

std::vector<HttpCookie> HttpCookieStorage::cookiesForUrl(std::string_view url, double now) const
{
    const std::string host = hostOf(url);
    const bool https = url.starts_with("https://");
    const std::string_view path = cookiePathOf(url);
    std::vector<HttpCookie> found;
    std::lock_guard lock(m_mutex);
    for (const HttpCookie& cookie : m_cookies) {
        // Expired cookies are only passed over here; the list is const and keeps them until a set,
        // delete or clear takes them out.
        if (cookie.expiresAt && *cookie.expiresAt <= now)
            continue;
        if (!host.empty() && cookie.matches(host, path, https))
            found.push_back(cookie);
    }
    return found;
}

void HttpCookieStorage::setCookie(HttpCookie cookie, double now)
{
    std::lock_guard lock(m_mutex);
    auto existing = std::find_if(
        m_cookies.begin(), m_cookies.end(), [&](const HttpCookie& held) { return sameCookie(held, cookie); });
    const bool expired = cookie.expiresAt && *cookie.expiresAt <= now;
    // Replacing in place keeps the cookie's position, which is also its position in the "Cookie"
    // header. An expired cookie that matches none held is dropped.
    if (existing != m_cookies.end()) {
        if (expired)
            m_cookies.erase(existing);
        else
            *existing = std::move(cookie);
    } else if (!expired) {
        m_cookies.push_back(std::move(cookie));
    }
}

bool HttpCookieStorage::deleteCookie(const HttpCookie& cookie)
{
    std::lock_guard lock(m_mutex);
    return std::erase_if(m_cookies, [&](const HttpCookie& held) { return sameCookie(held, cookie); }) > 0;
}

void HttpCookieStorage::removeAll()
{
    std::lock_guard lock(m_mutex);
    m_cookies.clear();
}

std::optional<HttpCookie> HttpCookieStorage::parseSetCookie(
    std::string_view header, std::string_view host, double now, std::string_view defaultPath)
{
    if (host.empty())
        return std::nullopt;
    std::vector<std::string_view> parts;
    // The bound is inclusive so that even an empty header yields one part, which parts.front()
    // below relies on. With no ';' left, end is the header's size and the next start passes it.
    for (std::size_t start = 0; start <= header.size();) {
        const auto end = std::min(header.find(';', start), header.size());
        parts.push_back(cookieTrim(header.substr(start, end - start)));
        start = end + 1;
    }
    // Only the first '=' separates name from value, so "token=a=b" keeps "a=b" as its value.
    const auto equals = parts.front().find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    HttpCookie cookie;
    cookie.name = std::string(cookieTrim(parts.front().substr(0, equals)));
    cookie.value = std::string(cookieTrim(parts.front().substr(equals + 1)));
    if (cookie.name.empty())
        return std::nullopt;
    cookie.domain = std::string(host);
    cookie.path = std::string(defaultPath);
    std::optional<double> maxAge, expires;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string_view part = parts[i];
        const auto eq = part.find('=');
        const std::string key = toLowerAscii(cookieTrim(part.substr(0, eq)));
        const std::string_view value
            = eq == std::string_view::npos ? std::string_view() : cookieTrim(part.substr(eq + 1));
        if (key == "domain" && !value.empty()) {
            std::string domain = toLowerAscii(value.front() == '.' ? value.substr(1) : value);
            // A host may set cookies for itself and the domains above it, never for another.
            if (!cookieDomainMatches(host, domain))
                return std::nullopt;
            cookie.domain = std::move(domain);
            cookie.hostOnly = false;
        } else if (key == "path" && !value.empty() && value.front() == '/') {
            cookie.path = std::string(value);
        } else if (key == "max-age") {
            char* end = nullptr;
            const std::string text(value);
            const long long seconds = std::strtoll(text.c_str(), &end, 10);
            // The whole text must be a number, otherwise the attribute is ignored. With now at
            // 1000, "60" expires at 1060; "0" expires at 1000, which setCookie already treats as
            // expired, so it removes the held cookie.
            if (!text.empty() && end && *end == '\0')
                maxAge = now + double(seconds);
        } else if (key == "expires") {
            // Cookies come with replies, so the library that brought them is loaded.
            const auto& library = curlFunctions();
            // A date that cannot be read and a library that is not available both end as -1, which
            // leaves the expiry unset.
            const time_t when = library ? library.value()->curl_getdate(std::string(value).c_str(), nullptr) : -1;
            if (when != -1)
                expires = double(when);
        } else if (key == "secure") {
            cookie.secure = true;
        } else if (key == "httponly") {
            cookie.httpOnly = true;
        }
    }
    // Max-Age wins over Expires.
    cookie.expiresAt = maxAge ? maxAge : expires;
    return cookie;
}

void HttpCookieStorage::setCookiesFromHeaders(const HttpHeaders& headers, std::string_view url, double now)
{
    const std::string host = hostOf(url);
    if (host.empty())
        return;
    const std::string defaultPath = cookieDefaultPath(cookiePathOf(url));
    for (const auto& [name, value] : headers) {
        if (!equalsIgnoringCase(name, "Set-Cookie"))
            continue;
        // The lock is taken inside setCookie for each cookie, so another thread may see the jar
        // between two cookies of one reply.
        if (auto cookie = parseSetCookie(value, host, now, defaultPath))
            setCookie(std::move(*cookie), now);
    }
}

std::string HttpCookieStorage::cookieHeaderForUrl(std::string_view url, double now) const
{
    std::string header;
    for (const HttpCookie& cookie : cookiesForUrl(url, now)) {
        if (!header.empty())
            header += "; ";
        header += cookie.name + "=" + cookie.value;
    }
    return header;
}

} // namespace tessaly
