/*
 * Gives the tracker tests a readable view of recorded requests and a controlled device to run on.
 * feedEvents turns what a RecordingBITransport has kept into FeedEvents, using decodeLine to split
 * and unescape the text behind the base address, and tagsOf reduces those to their tags.
 * ScopedTestDevice swaps the shared DeviceInfo and Reachability for its own and puts the previous
 * ones back on destruction, so it must exist before the code under test reads them, and nested
 * instances must end in reverse order.
 */
#pragma once

#include "BITracker/fakes/RecordingBITransport.h"
#include "foundation/DeviceInfo.h"
#include "foundation/FakeReachability.h"
#include "foundation/UrlEncoding.h"
#include "support/TempHome.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tessaly::test {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// One studio-feed request taken apart: the decoded pairs of the line after the base address.
struct FeedEvent {
    std::string line; // as sent, still escaped
    Pairs pairs;
    bool synchronous = false;

    // Returns the first match, so a repeated name such as "subtype" shows only its first value. A
    // missing name reads like an empty value; has() tells the two apart.
    std::string value(const std::string& name) const
    {
        for (const auto& [key, text] : pairs)
            if (key == name)
                return text;
        return {};
    }
    bool has(const std::string& name) const
    {
        for (const auto& pair : pairs)
            if (pair.first == name)
                return true;
        return false;
    }
    std::string tag() const { return value("tag"); }
    // The pairs after "tag": the event's own.
    Pairs eventPairs() const
    {
        // The flag is raised after the copy step, so the tag pair itself stays out. A line without
        // a tag gives an empty list.
        Pairs own;
        bool after = false;
        for (const auto& pair : pairs) {
            if (after)
                own.push_back(pair);
            after = after || pair.first == "tag";
        }
        return own;
    }
};

inline Pairs decodeLine(const std::string& line)
{
    Pairs pairs;
    std::size_t start = 0;
    // The bound is inclusive, so an empty line still yields one pair of empty strings, and a
    // trailing '&' adds one: "a=1&" gives (a, 1) and ("", "").
    while (start <= line.size()) {
        std::size_t end = line.find('&', start);
        if (end == std::string::npos)
            end = line.size();
        const std::string piece = line.substr(start, end - start);
        const auto equals = piece.find('=');
        auto name = UrlEncoding::unescape(piece.substr(0, equals));
        // Only the first '=' separates: "v=a=b" reads as v with the value "a=b". A piece without
        // one gets an empty value.
        auto value = UrlEncoding::unescape(equals == std::string::npos ? "" : piece.substr(equals + 1));
        pairs.emplace_back(name ? *name : "<bad escape>", value ? *value : "<bad escape>");
        start = end + 1;
    }
    return pairs;
}

inline std::vector<FeedEvent> feedEvents(const RecordingBITransport& transport, const std::string& base)
{
    std::vector<FeedEvent> events;
    for (const auto& sent : transport.sent) {
        FeedEvent event;
        // A request to another address becomes marker text, so a comparison fails visibly instead
        // of working on a line cut at the wrong place.
        event.line = sent.url.rfind(base, 0) == 0 ? sent.url.substr(base.size()) : "<other address " + sent.url + ">";
        event.pairs = decodeLine(event.line);
        event.synchronous = sent.synchronous;
        events.push_back(std::move(event));
    }
    return events;
}

inline std::vector<std::string> tagsOf(const std::vector<FeedEvent>& events)
{
    std::vector<std::string> tags;
    for (const FeedEvent& event : events)
        tags.push_back(event.tag());
    return tags;
}

// A device with known facts and an installation identifier in a temporary home, and a fake
// network, installed for the life of the object.
class ScopedTestDevice {
public:
    explicit ScopedTestDevice(std::string locale = "zh_CN")
    {
        DeviceInfo::Options options;
        options.model = "iPad";
        options.systemName = "TestOS";
        options.systemVersion = "5.1";
        options.machine = "Pad2,1";
        options.deviceName = "Test Pad";
        options.localeIdentifier = std::move(locale);
        options.identifierFile = m_home.root() / "installation-id";
        m_device = std::make_shared<DeviceInfo>(options);
        m_previousDevice = DeviceInfo::install(m_device);
        m_previousReachability = Reachability::setShared(m_reachability);
    }
    ~ScopedTestDevice()
    {
        // The destructor body runs before the members go, so the temporary home still exists while
        // the previous device is put back.
        DeviceInfo::install(m_previousDevice);
        Reachability::setShared(m_previousReachability);
    }
    ScopedTestDevice(const ScopedTestDevice&) = delete;
    ScopedTestDevice& operator=(const ScopedTestDevice&) = delete;

    DeviceInfo& device() { return *m_device; }
    FakeReachability& reachability() { return *m_reachability; }

private:
    TempHome m_home;
    std::shared_ptr<DeviceInfo> m_device;
    std::shared_ptr<DeviceInfo> m_previousDevice;
    std::shared_ptr<FakeReachability> m_reachability = std::make_shared<FakeReachability>();
    std::shared_ptr<Reachability> m_previousReachability;
};

} // namespace tessaly::test
