#pragma once

#include "foundation/Result.h"
#include "foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

class XmlElement;

// Reads an asset list ("assets" of "image" records) into dictionaries by capture markers: a
// field's start arms its property ("set", or 1000 for the sizes), its first non-blank text
// replaces the marker, its end stores the value into the current record and resets the
// property. The document goes through the platform's XML reader, which loads no external
// entities or DTDs.
class AssetListReader {
public:
    static constexpr const char* kMarker = "set";
    static constexpr int kNumberMarker = 1000;
    static constexpr const char* kDateFormat = "%Y-%m-%d";
    // Keys of a record.
    static constexpr const char* kImageName = "imageName";
    static constexpr const char* kImageURL = "imageURL";
    static constexpr const char* kImageID = "imageID";
    static constexpr const char* kCreationDate = "creationDate";
    static constexpr const char* kDateCreation = "dateCreation";
    static constexpr const char* kLastUpdate = "lastUpdate";
    static constexpr const char* kDateModified = "dateModified";
    static constexpr const char* kWidth = "width";
    static constexpr const char* kHeight = "height";

    // The records of a document in order; a failure names what did not parse.
    static Result<std::vector<Value>> read(std::string_view xml);

    // The parser's events, public so the capture rules can be driven directly.
    void didStartElement(const std::string& name);
    void foundCharacters(std::string_view text);
    void didEndElement(const std::string& name);
    const std::vector<Value>& assets() const { return m_assets; }

    // "yyyy-MM-dd" as seconds since 1970 (UTC midnight); none when the text is not such a date.
    static std::optional<double> parseDate(std::string_view text);

private:
    struct Capture {
        std::optional<std::string> text; // strings: nothing, the marker, or the value
        int number = -1; // sizes: -1, the marker, or the value
        bool numberSet = false;
    };
    void walk(const XmlElement& element);
    Capture* captureFor(const std::string& name);

    bool m_opened = false;
    std::vector<Value> m_assets;
    std::optional<Value> m_image;
    Capture m_name, m_url, m_id, m_created, m_updated, m_width, m_height;
};

} // namespace tessaly
