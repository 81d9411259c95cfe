target_sources(mnau_game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/audio_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/melodia.cpp
  ${CMAKE_CURRENT_LIST_DIR}/play_sound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_prefs.cpp)
