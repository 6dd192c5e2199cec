/*
 * Gives the game its number, time and date texts, lenient conversions of reply values, and access
 * to cache paths and pictures. The local time functions first look for wording through timeText()
 * and localUIText(), and fall back to a fixed format when a text they need is missing. File names
 * are joined to their base folder with safeJoin() before use. The functions keep no state of their
 * own, but read the program settings, the text store and the current model services.
 */
#include "server/modelInterface/Utils.h"

#include "foundation/ApplicationHome.h"
#include "foundation/Bundle.h"
#include "foundation/ConsoleLog.h"
#include "foundation/FileUtils.h"
#include "foundation/StringUtils.h"
#include "foundation/TimeZone.h"
#include "server/Logger/TraceLog.h"
#include "server/assets/IImageViewStreamer.h"
#include "server/modelInterface/ModelServices.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/texts/UITextManager.h"
#include "ui/Image.h"
#include "ui/ImageView.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tessaly {

std::string Utils::numberToCurrencyString(double number)
{
    // The range is checked before the cast, because converting a NaN or an out-of-range double to
    // an integer is undefined. The limit 9.2e18 lies just under the largest int64, about 9.223e18.
    std::int64_t whole = 0;
    if (std::isnan(number))
        whole = 0;
    else if (number >= 9.2e18)
        whole = std::numeric_limits<std::int64_t>::max();
    else if (number <= -9.2e18)
        whole = std::numeric_limits<std::int64_t>::min();
    else
        whole = static_cast<std::int64_t>(number);

    std::string digits = std::to_string(whole);
    // The sign is taken off the text and not by negating the number, as the smallest int64 has no
    // positive counterpart.
    std::string sign;
    if (!digits.empty() && digits.front() == '-') {
        sign = "-";
        digits.erase(0, 1);
    }
    const std::string& separator = ProgramSettings::groupingSeparator();
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes in where the digits left are a multiple of three: 1234567 gets one
        // before the 2 (six left) and one before the 5 (three left).
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return sign + out;
}

// An empty string, a null or a value of another kind gives -1, which a caller cannot tell from a
// real -1.
std::int32_t Utils::convertToInteger(const Value& text)
{
    if (text.isString())
        return text.asString().empty() ? -1 : intValue(text.asString());
    if (text.isNumber() || text.isBool())
        return intValueOf(text);
    return -1;
}

// Unlike convertToInteger(), a bool counts as no text here.
std::optional<std::string> Utils::checkStringNull(const Value& text)
{
    if (text.isString())
        return text.asString().empty() ? std::nullopt : std::optional<std::string>(text.asString());
    if (text.isNumber())
        return stringValueOf(text);
    return std::nullopt;
}

float Utils::distanceBetweenPointOne(FloatPoint one, FloatPoint two)
{
    float dx = two.x - one.x;
    float dy = two.y - one.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Units that are zero are left out, and all but the seconds end in a space: 3661 gives "1h 1m 1s",
// while 3600 gives "1h " with the space kept.
std::string Utils::getTimeFormat(std::int32_t seconds)
{
    if (seconds < 1)
        return "0s";
    std::int32_t s = seconds;
    std::string out;
    if (std::int32_t days = s / 86400)
        out += fmt::format("{}d ", days);
    s %= 86400;
    if (std::int32_t hours = s / 3600)
        out += fmt::format("{}h ", hours);
    s %= 3600;
    if (std::int32_t minutes = s / 60)
        out += fmt::format("{}m ", minutes);
    if (std::int32_t rest = s % 60)
        out += fmt::format("{}s", rest);
    return out;
}

std::string Utils::getReadableTimeFromSeconds(std::int32_t seconds)
{
    // Widened to 64 bits so that adding 86399 cannot overflow. That addition rounds days up: 86401
    // seconds read "2 days".
    const std::int64_t s = seconds;
    if (s >= 86400)
        return fmt::format("{} days", (s + 86399) / 86400);
    std::int64_t hours = s / 3600;
    std::int64_t minutes = (s - 3600 * hours) / 60;
    std::int64_t rest = s - 3600 * hours - 60 * minutes;
    if (hours < 0)
        hours = 0;
    if (minutes < 0)
        minutes = 0;
    if (rest < 0)
        rest = 0;
    if (s >= 3600)
        return fmt::format("{:02}:{:02}:{:02}", hours, minutes, rest);
    if (s >= 60)
        return fmt::format("{:02}:{:02}", minutes, rest);
    return fmt::format("{:02}s", rest);
}

namespace {

// A UI text of the time texts, or none when the text store does not have it.
std::optional<std::string> timeText(const char* key)
{
    std::string text = Utils::localUIText(key, Utils::kTimeTextClass, "");
    return text.empty() ? std::nullopt : std::optional(std::move(text));
}

} // namespace

std::string Utils::getLocalReadableTimeFromSeconds(std::int32_t seconds)
{
    // From a minute up to a day no text is looked up, and the clock form such as "01:30" is used.
    if (seconds >= 86400) {
        if (auto days = timeText("days"))
            return replaceAll(*days, "%count%", std::to_string((std::int64_t(seconds) + 86399) / 86400));
    } else if (seconds < 60) {
        if (auto rest = timeText("seconds"))
            return replaceAll(*rest, "%count%", std::to_string(std::max(seconds, 0)));
    }
    return getReadableTimeFromSeconds(seconds);
}

std::string Utils::getLocalTimeFormat(std::int32_t seconds)
{
    auto day = timeText("day_unit"), hour = timeText("hour_unit"), minute = timeText("minute_unit"),
         second = timeText("second_unit");
    // All four units are needed, otherwise one text could mix localised and built-in units.
    if (!day || !hour || !minute || !second)
        return getTimeFormat(seconds);
    if (seconds < 1)
        return "0" + *second;
    std::int32_t s = seconds;
    std::string out;
    // Runs from the largest unit down, each step passing on its remainder: 90061 is one day, one
    // hour, one minute and one second. Units with a zero count are skipped.
    for (const auto& [size, unit] : { std::pair { 86400, &*day }, std::pair { 3600, &*hour },
             std::pair { 60, &*minute }, std::pair { 1, &*second } }) {
        if (const std::int32_t count = s / size)
            out += std::to_string(count) + *unit;
        s %= size;
    }
    return out;
}

// Both units are shown even at zero, so 59 gives 0 minutes and 59 seconds; a negative time counts
// as 0.
std::string Utils::getLocalMinutesAndSeconds(std::int32_t seconds)
{
    const std::int32_t left = std::max(seconds, 0);
    auto minute = timeText("minute_unit"), second = timeText("second_unit");
    if (!minute || !second)
        return fmt::format("{}m {}s", left / 60, left % 60);
    return std::to_string(left / 60) + *minute + std::to_string(left % 60) + *second;
}

std::string Utils::localUIText(const char* key, const char* className, std::string fallback)
{
    const std::string path = std::string(className) + "." + key;
    auto text = UITextManager::getUITextByKey(key, className);
    // A text equal to its own key path is taken as missing, so a raw key never replaces the
    // fallback.
    return text && !text->empty() && *text != path ? *text : fallback;
}

std::string Utils::getLocalDateText(double secondsSince1970)
{
    const auto part = [secondsSince1970](const char* format) {
        // The trip through an integer drops leading zeros, so month "03" becomes "3".
        return std::to_string(std::atoi(TimeZone::localTimeText(secondsSince1970, format).c_str()));
    };
    auto date = timeText("date");
    if (!date)
        return TimeZone::localTimeText(secondsSince1970, "%Y-%m-%d");
    return replaceAll(replaceAll(replaceAll(*date, "%year%", part("%Y")), "%month%", part("%m")), "%day%", part("%d"));
}

std::optional<std::filesystem::path> Utils::getCacheDictPathForFile(std::string_view fileName)
{
    // Names may have folders ("language/CN"); nothing may climb out of, or jump past, the caches folder.
    auto path = safeJoin(ApplicationHome::current()->cachesFolder(), fileName);
    if (!path)
        return std::nullopt;
    return *path;
}

std::shared_ptr<Image> Utils::UIImageNotCached(std::string_view fileName)
{
    // The name joins the resource folder safely: a name that climbs out of it finds nothing.
    auto imageFile = safeJoin(Bundle::mainBundle()->resourcePath(), fileName);
    ConsoleLog::debug(
        fmt::format("filename={}, imageFile={}", fileName, imageFile ? imageFile->string() : std::string("(null)")));
    if (!imageFile)
        return nullptr;
    // With an error_code the check reports a failure as false and does not throw; a folder is
    // turned down as well.
    std::error_code error;
    if (!std::filesystem::is_regular_file(*imageFile, error))
        return nullptr;
    auto image = Image::fromFile(*imageFile);
    if (!image) {
        TRACE_LINE(kTraceErr, "{}: {}", imageFile->string(), image.error());
        return nullptr;
    }
    return *image;
}

void Utils::loadImageForPath(const std::string& resourceKey, std::shared_ptr<ImageView> imageView)
{
    // Without a mediator the request is traced and dropped, and the view is not touched.
    const auto& images = ModelServices::current().images;
    if (!images) {
        TRACE_LINE(kTraceErr, "no picture mediator for {}", resourceKey);
        return;
    }
    images->streamToImageView(resourceKey, std::move(imageView), false);
}

} // namespace tessaly
