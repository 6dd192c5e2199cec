#pragma once

namespace tessaly::sounds {

// The effects more than one screen plays, by the name the audio manager's sound map knows them.
inline constexpr const char* kButtonClickYes = "ButtonClickYes";
inline constexpr const char* kClosePopup = "ClosePopup";
inline constexpr const char* kWindowOpen = "WindowOpen";
inline constexpr const char* kWindowClosed = "WindowClosed";
inline constexpr const char* kTabFlip1 = "TabFlip1";
inline constexpr const char* kBuySell = "BuySell";
inline constexpr const char* kFinishBuilding = "FinishBuilding";
inline constexpr const char* kItemStorage = "ItemStorage";
inline constexpr const char* kLevelUp = "LevelUp";

} // namespace tessaly::sounds
