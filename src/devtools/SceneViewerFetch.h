#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// The scene viewer's synchronous reads of its list, item texts and archives.
class SceneViewerFetch {
public:
    static constexpr double kTimeoutSeconds = 20;

    // The body of a 200 answer; nothing for any other status or a transport failure.
    static std::optional<std::string> read(const std::string& url);
    // The folder above the last one of an address ("http://h/cdn/scenes" -> "http://h/cdn"); the
    // address itself when it has no path. The item texts are read from there.
    static std::string parentAddress(std::string_view url);
};

} // namespace tessaly
