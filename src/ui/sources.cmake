target_sources(mnau_game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/funny_tween.cpp
  ${CMAKE_CURRENT_LIST_DIR}/moj_btn_skript.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pozadie_skript.cpp
  ${CMAKE_CURRENT_LIST_DIR}/prisposob_platno.cpp
  ${CMAKE_CURRENT_LIST_DIR}/set_alpha.cpp
  ${CMAKE_CURRENT_LIST_DIR}/set_cursor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sprite_nahoda.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ukazovac_buttonu_skript.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zmen_kurzor.cpp)
