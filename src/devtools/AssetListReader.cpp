/*
 * Turns asset-list XML into one dictionary per record by walking the element tree depth-first and
 * replaying it as start, text and end events. The events share the capture slots, the record being
 * built and the list of finished records, so each event relies on the state left by the ones
 * before it and they must arrive in document order. A record joins the list at its own end tag,
 * provided the outer list element was opened earlier.
 */
#include "devtools/AssetListReader.h"

#include "foundation/StringUtils.h"
#include "foundation/XmlDocument.h"
#include "foundation/XmlElement.h"

#include <charconv>
#include <chrono>

namespace tessaly {

namespace {

constexpr const char* kAssets = "assets";
constexpr const char* kImage = "image";
// The identifier element, under either spelling the lists use.
constexpr const char* kImageIdStart = "imageId";

// Blank text yields an empty view, which foundCharacters skips, so the indentation between tags
// does not use up a marker.
std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

Result<std::vector<Value>> AssetListReader::read(std::string_view xml)
{
    auto document = XmlDocument::fromBytes(xml);
    if (!document)
        return Result<std::vector<Value>>::failure(document.error());
    AssetListReader reader;
    reader.walk(document->rootElement());
    return reader.m_assets;
}

// The recursion places a child's events between its parent's start and end, so a record is still
// open when its fields end.
void AssetListReader::walk(const XmlElement& element)
{
    const std::string name = element.localName();
    didStartElement(name);
    for (const XmlElement& child : element.children()) {
        if (child.isElement())
            walk(child);
        else if (child.kind() == XmlNodeKind::Text || child.kind() == XmlNodeKind::CData)
            foundCharacters(child.stringValue());
    }
    didEndElement(name);
}

// Null means the element is not a field. The start and end handlers then leave the slots alone, so
// unknown tags are passed over.
AssetListReader::Capture* AssetListReader::captureFor(const std::string& name)
{
    if (name == kImageName)
        return &m_name;
    if (name == kImageURL)
        return &m_url;
    if (name == kImageIdStart || name == kImageID)
        return &m_id;
    if (name == kCreationDate)
        return &m_created;
    if (name == kLastUpdate)
        return &m_updated;
    if (name == kWidth)
        return &m_width;
    if (name == kHeight)
        return &m_height;
    return nullptr;
}

void AssetListReader::didStartElement(const std::string& name)
{
    if (name == kAssets) {
        m_opened = true;
        return;
    }
    if (name == kImage) {
        // A new record starts empty. Fields that end while no record is open are not stored,
        // because m_image is unset.
        m_image = Value::dictionary();
        return;
    }
    Capture* capture = captureFor(name);
    if (!capture)
        return;
    if (capture == &m_width || capture == &m_height) {
        // 1000 is also a possible size, so numberSet is needed to tell a slot still waiting for
        // text from one that has read 1000.
        capture->number = kNumberMarker;
        capture->numberSet = false;
    } else {
        capture->text = kMarker;
    }
}

void AssetListReader::foundCharacters(std::string_view raw)
{
    const std::string_view text = trimmed(raw);
    if (text.empty())
        return;
    // Once a slot holds text other than the marker, later runs are ignored: a name of "a", an
    // unknown child element, then "c" keeps "a".
    for (Capture* capture : { &m_name, &m_url, &m_id, &m_created, &m_updated })
        if (capture->text == kMarker)
            capture->text = std::string(text);
    for (Capture* capture : { &m_width, &m_height }) {
        if (capture->number != kNumberMarker || capture->numberSet)
            continue;
        int value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole text must be one integer: "128" gives 128, while "128px", "12.5" or a number
        // too large for int gives 0. That 0 is still stored, since numberSet becomes true either
        // way.
        capture->number = error == std::errc() && end == text.data() + text.size() ? value : 0;
        capture->numberSet = true;
    }
}

void AssetListReader::didEndElement(const std::string& name)
{
    if (name == kImage) {
        if (m_opened && m_image)
            m_assets.push_back(std::move(*m_image));
        // Moving the value out leaves the optional engaged, so this reset is what marks that no
        // record is open.
        m_image.reset();
        return;
    }
    Capture* capture = captureFor(name);
    if (!capture)
        return;
    // A field that never got text keeps only its marker: nothing is stored for it.
    if (capture == &m_width || capture == &m_height) {
        if (m_image && capture->numberSet)
            m_image->set(name, Value(static_cast<std::int64_t>(capture->number)));
        // Leaving the marker state stops later text outside this element from being captured as
        // the size.
        capture->number = -1;
        capture->numberSet = false;
        return;
    }
    if (m_image && capture->text && *capture->text != kMarker) {
        // Both spellings of the identifier end up under one key, so a reader of the records needs
        // only one lookup.
        const std::string key = capture == &m_id ? kImageID : name;
        m_image->set(key, Value(*capture->text));
        // The text stays under the element's name and the parsed date goes under a second key. A
        // text of "2012-3-4" is therefore kept but gets no date entry.
        if (capture == &m_created || capture == &m_updated)
            if (auto date = parseDate(*capture->text))
                m_image->set(capture == &m_created ? kDateCreation : kDateModified, Value::date(*date));
    }
    capture->text.reset();
}

std::optional<double> AssetListReader::parseDate(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    // The conversion stops at the first character it cannot use, so comparing the end position
    // rejects a partly numeric field such as "1x".
    auto number = [&](std::size_t at, std::size_t length) -> std::optional<int> {
        int value = 0;
        const auto [end, error] = std::from_chars(text.data() + at, text.data() + at + length, value);
        return error == std::errc() && end == text.data() + at + length ? std::optional<int>(value) : std::nullopt;
    };
    auto year = number(0, 4), month = number(5, 2), day = number(8, 2);
    if (!year || !month || !day)
        return std::nullopt;
    const std::chrono::year_month_day date { std::chrono::year(*year), std::chrono::month(unsigned(*month)),
        std::chrono::day(unsigned(*day)) };
    // This catches days the calendar lacks: "2011-02-30" gives none, while "1970-01-02" passes and
    // gives 86400.
    if (!date.ok())
        return std::nullopt;
    return double(std::chrono::sys_days(date).time_since_epoch() / std::chrono::seconds(1));
}

} // namespace tessaly
