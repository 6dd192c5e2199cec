#pragma once

#include <string_view>

namespace tessaly::content {

enum class Language { Simplified, Traditional };

// A text in both language folders of the edition: simplified Chinese for "zh_cn/", traditional
// for "zh_tw/".
struct LocalText {
    std::string_view zhCn;
    std::string_view zhTw;

    std::string_view in(Language language) const { return language == Language::Simplified ? zhCn : zhTw; }
};

inline constexpr Language kLanguages[] = { Language::Simplified, Language::Traditional };

// "zh_cn" or "zh_tw", as the language folders and the bundled copies name them.
inline std::string_view languageCode(Language language)
{
    return language == Language::Simplified ? "zh_cn" : "zh_tw";
}

} // namespace tessaly::content
