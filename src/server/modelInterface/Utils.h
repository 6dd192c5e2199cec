#pragma once

#include "foundation/Value.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

class Image;
class ImageView;

struct FloatPoint {
    float x = 0;
    float y = 0;
};

// Small shared helpers: number and duration texts, null-safe text handling, point distance and
// cache paths. All class operations; main thread.
class Utils {
public:
    // The integer part (toward zero) with the current locale's grouping: 1234567.89 gives
    // "1,234,567" under an English locale. Not-a-number reads 0; values beyond 64 bits saturate.
    static std::string numberToCurrencyString(double number);
    // -1 for null, a missing value or empty text; otherwise its integer value ("12" gives 12; a
    // number gives its value, which a length test on it would not survive).
    static std::int32_t convertToInteger(const Value& text);
    // The text, or none for null or empty text (a number gives its decimal text).
    static std::optional<std::string> checkStringNull(const Value& text);
    static float distanceBetweenPointOne(FloatPoint one, FloatPoint two);
    // "1d 1h 1m 1s"-style, each unit only when not zero; "0s" below 1 second.
    static std::string getTimeFormat(std::int32_t seconds);
    // "2 days", "01:02:05", "02:05" or "05s".
    static std::string getReadableTimeFromSeconds(std::int32_t seconds);

    // The texts a player reads, in the edition's form (UI texts of "TimeTexts"): from one day on
    // the whole days, part days counted whole ("3天"), under a minute the seconds ("5秒"), between
    // them the clock form of getReadableTimeFromSeconds; without a text store the latter throughout.
    static constexpr const char* kTimeTextClass = "TimeTexts";
    static std::string getLocalReadableTimeFromSeconds(std::int32_t seconds);
    // getTimeFormat in the edition's units ("1小时2分5秒", "0秒"); without the units in the text
    // store, getTimeFormat.
    static std::string getLocalTimeFormat(std::int32_t seconds);
    // The local calendar date of a moment ("2026年12月15日"); without a text store "2026-12-15".
    static std::string getLocalDateText(double secondsSince1970);
    // Minutes and seconds always both, in the edition's units ("4分5秒"); without them "4m 5s".
    static std::string getLocalMinutesAndSeconds(std::int32_t seconds);
    // A UI text of the text store, or `fallback` when the store has none under that key.
    static std::string localUIText(const char* key, const char* className, std::string fallback);
    // The file of that name in the caches folder, folders allowed ("language/CN"); none for a name
    // that would leave the folder.
    static std::optional<std::filesystem::path> getCacheDictPathForFile(std::string_view fileName);

    // The picture of that name in the application's resource folder, read from disk past the
    // picture cache; none when it is missing, undecodable or named outside the folder.
    static std::shared_ptr<Image> UIImageNotCached(std::string_view fileName);
    // Streams the picture of an asset key into the view through the world's load mediator;
    // without a mediator (or a view) nothing happens but a trace line.
    static void loadImageForPath(const std::string& resourceKey, std::shared_ptr<ImageView> imageView);
};

} // namespace tessaly
