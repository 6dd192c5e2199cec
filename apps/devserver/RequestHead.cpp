/*
 * Reads the head of an HTTP request piece by piece and refuses it at the first line that breaks a
 * rule. feed() gathers bytes in m_bytes, cuts off lines ending in CRLF and passes the first to
 * judgeRequestLine() and the others to judgeHeaderLine(), until an empty line completes the head.
 * The state moves from Reading to Complete or Refused and does not go back. A refusal keeps its
 * HTTP status and reason in m_refusal.
 */
#include "RequestHead.h"

#include <algorithm>
#include <cctype>

namespace tessaly::devserver {

namespace {

// The cast matters: passing a negative char to isxdigit() is undefined behaviour.
bool isHex(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// The characters of a header's name (RFC 9110's token).
bool isTokenChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c))
        || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

} // namespace

RequestHeadScanner::RequestHeadScanner(RequestHeadLimits limits)
    : m_limits(limits)
{
}

// A find without a result gives the largest size, which drops out of the minimum. The view points
// into m_bytes and is good only until the next feed().
std::string_view RequestHeadScanner::requestLineStart(std::size_t maxBytes) const
{
    const std::string_view all(m_bytes);
    return all.substr(0, std::min({ maxBytes, all.find('\r'), all.find('\n') }));
}

RequestHeadScanner::State RequestHeadScanner::refuse(int status, std::string reason)
{
    m_refusal = { status, std::move(reason) };
    m_state = State::Refused;
    return m_state;
}

RequestHeadScanner::State RequestHeadScanner::feed(std::string_view bytes)
{
    if (m_state != State::Reading) {
        // Bytes after the head, such as a body, are kept behind it; after a refusal they are
        // dropped.
        if (m_state == State::Complete)
            m_bytes.append(bytes);
        return m_state;
    }
    // Earlier bytes were already searched for a line end, so a line arriving in small pieces is
    // not scanned again from its start.
    std::size_t scanFrom = m_bytes.size();
    m_bytes.append(bytes);
    while (m_state == State::Reading) {
        const std::size_t end = m_bytes.find('\n', std::max(scanFrom, m_lineStart));
        const bool requestLine = m_lines == 0;
        const std::size_t bound = requestLine ? m_limits.requestLineBytes : m_limits.headerLineBytes;
        // The length still includes the CR, hence the extra byte allowed below: with a bound of 8,
        // nine bytes may be eight and a CR, while ten are too many.
        const std::size_t length = (end == std::string::npos ? m_bytes.size() : end) - m_lineStart;
        // A line past its bound is refused before its end arrives: nothing waits for it.
        if (length > bound + 1) {
            if (requestLine)
                return refuse(414, "the request line is longer than " + std::to_string(bound) + " bytes");
            return refuse(400, "a header line is longer than " + std::to_string(bound) + " bytes");
        }
        // Only bytes up to this line's end count, so a body arriving in the same piece is not held
        // against the head.
        if ((end == std::string::npos ? m_bytes.size() : end + 1) > m_limits.headBytes)
            return refuse(400, "the request head is longer than " + std::to_string(m_limits.headBytes) + " bytes");
        if (end == std::string::npos)
            return m_state;
        // The first test also keeps end - 1 from reaching back into the line before, or before the
        // start of the bytes.
        if (end == m_lineStart || m_bytes[end - 1] != '\r')
            return refuse(400, "a line of the request head does not end in CRLF");
        const std::string_view line(m_bytes.data() + m_lineStart, end - 1 - m_lineStart);
        m_lineStart = end + 1;
        scanFrom = m_lineStart;
        if (line.size() > bound)
            return refuse(requestLine ? 414 : 400,
                std::string(requestLine ? "the request line" : "a header line") + " is longer than "
                    + std::to_string(bound) + " bytes");
        // An empty header line skips the judge because it ends the head, but an empty request line
        // is judged and refused. The judges set the refusal themselves.
        if (requestLine ? !judgeRequestLine(line) : (!line.empty() && !judgeHeaderLine(line)))
            return m_state;
        if (!requestLine && line.empty())
            m_state = State::Complete;
        else
            ++m_lines;
        // m_lines counts the request line too, hence the one more; the closing empty line is not
        // counted.
        if (m_lines > m_limits.headerCount + 1)
            return refuse(400, "the request has more than " + std::to_string(m_limits.headerCount) + " header lines");
    }
    return m_state;
}

bool RequestHeadScanner::judgeRequestLine(std::string_view line)
{
    if (std::any_of(
            line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
        refuse(400, "the request line holds a control character");
        return false;
    }
    const std::size_t firstSpace = line.find(' ');
    const std::size_t secondSpace = firstSpace == std::string_view::npos ? firstSpace : line.find(' ', firstSpace + 1);
    if (secondSpace == std::string_view::npos || line.find(' ', secondSpace + 1) != std::string_view::npos) {
        refuse(400, "the request line is not METHOD TARGET VERSION");
        return false;
    }
    const std::string_view method = line.substr(0, firstSpace);
    const std::string_view target = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    const std::string_view version = line.substr(secondSpace + 1);
    if (method.empty() || method.size() > 16
        || !std::all_of(method.begin(), method.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
        refuse(400, "the request's method is not a word of capitals");
        return false;
    }
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        refuse(400, "the request's version is not HTTP/1.0 or HTTP/1.1");
        return false;
    }
    if (target.empty() || target.front() != '/') {
        refuse(400, "the request's target is not a path from \"/\"");
        return false;
    }
    const std::string_view path = target.substr(0, target.find('?'));
    // A query may carry text a client did not escape; a path is a content key or a route.
    if (std::any_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) > 0x7e; })) {
        refuse(400, "the path holds a byte outside printable ASCII");
        return false;
    }
    if (path.size() > m_limits.pathBytes) {
        refuse(414, "the path is longer than " + std::to_string(m_limits.pathBytes) + " bytes");
        return false;
    }
    for (std::size_t at = path.find('%'); at != std::string_view::npos; at = path.find('%', at + 1)) {
        // Both digits must lie inside the path: "/a%2" is refused, "/a%20" passes.
        if (at + 2 >= path.size() || !isHex(path[at + 1]) || !isHex(path[at + 2])) {
            refuse(400, "the path holds a \"%\" not followed by two hexadecimal digits");
            return false;
        }
    }
    return true;
}

bool RequestHeadScanner::judgeHeaderLine(std::string_view line)
{
    if (std::any_of(line.begin(), line.end(),
            [](char c) { return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f; })) {
        refuse(400, "a header line holds a control character");
        return false;
    }
    const std::size_t colon = line.find(':');
    // A space is not a token character, so "Host : x" and a continued line that starts with a
    // space are refused.
    const std::string_view name = line.substr(0, colon);
    if (colon == std::string_view::npos || name.empty() || !std::all_of(name.begin(), name.end(), isTokenChar)) {
        refuse(400, "a header line is not NAME: VALUE");
        return false;
    }
    return true;
}

} // namespace tessaly::devserver
