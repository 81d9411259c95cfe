#pragma once
// Saved progress: the store keys of the player's progress. The operations themselves are
// the static ones of _menu (core/menu.h), defined in progress.cpp.
namespace mnau::game {

namespace kluc {
inline constexpr const char* peniaze = "peniaze";
inline constexpr const char* levelka = "levelka";
inline constexpr const char* kupene_ciary = "kupene_ciary";
inline constexpr const char* kupene_macky = "kupene_macky";
inline constexpr const char* day_last_played = "day_last_played";
inline constexpr const char* pole_hviezdy = "pole_hviezdy";
inline constexpr const char* pole_score = "pole_score";
}  // namespace kluc

// Makes the developer controls of the saved progress bindable from content.
void register_progress_actions();

}  // namespace mnau::game
