#pragma once

#include <string_view>

namespace tessaly::content {

// The shape of a content folder, shared by the generator that writes one and the local server
// that serves it:
//   cdn/          every file the content server answers, under its asset key
//   replies/      one reply fixture per game-server command, "<command>.json"
//   bundle/       the copies the application carries in its resources
//   devserver.json  the server's settings for this content (environment values)
inline constexpr std::string_view kCdnFolder = "cdn";
inline constexpr std::string_view kRepliesFolder = "replies";
inline constexpr std::string_view kBundleFolder = "bundle";
inline constexpr std::string_view kSettingsFile = "devserver.json";
// The Facebook stand-in's accounts (the player and the friends) and their square photos.
inline constexpr std::string_view kFacebookAccountsFile = "facebook/accounts.json";
inline constexpr std::string_view kFacebookPhotosFolder = "facebook/photos";
inline constexpr std::string_view kReplySuffix = ".json";
// The asset catalogue, served from the content root and copied into the bundle.
inline constexpr std::string_view kCatalogFileName = "game_static_catalogAssets.xml";
// Marks a folder the generator made, so that regenerating never wipes anything else.
inline constexpr std::string_view kMarkerFile = ".tessaly-content";

// The two language folders of the edition, as the client names them in asset keys.
inline constexpr std::string_view kLanguageFolders[] = { "zh_cn/", "zh_tw/" };

} // namespace tessaly::content
