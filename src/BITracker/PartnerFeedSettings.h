#pragma once

#include "foundation/Result.h"
#include "foundation/Value.h"

#include <string>
#include <string_view>

namespace tessaly {

// Where the partner's analytics service lives: a scheme and host (with an optional port), such
// as "http://10.0.0.5:8080", set by the application at start. Until it is set, partner reports
// fail at once and nothing is sent. Main thread only.
class PartnerFeedSettings {
public:
    // The base address in use; empty when none is set.
    static const std::string& baseURL();
    // Accepts "http(s)://host[:port]" with an optional trailing "/"; anything else (a path, a
    // query, credentials, white space) is refused and the current address stays.
    static Status setBaseURL(std::string_view address);
    static void clear();
    // Reads kSettingsKey from the application's settings dictionary when it is there.
    static Status applyApplicationSettings(const Value& settings);

    static Result<std::string> normalizedBaseURL(std::string_view address);

    static constexpr std::string_view kSettingsKey = "partnerFeedURL";
};

} // namespace tessaly
